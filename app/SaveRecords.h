// The fields of the records a save adds to the state dump's, each declared
// once (see world/RecordFields.h): the save's writer, its reader and the
// restore go through them.
#pragma once

#include "app/MainApp.h"
#include "app/SaveState.h"
#include "platform/dinput8.h"
#include "world/RecordFields.h"
#include "world/Parameters.h"
#include "world/StateRecords.h"

#include <cstdint>
#include <limits>

constexpr std::int64_t I32_MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t I32_MAX = std::numeric_limits<std::int32_t>::max();

// "run seed <u32> generations <u> turn <u>"; the turn is the loop's, not the world's.
template <typename V, typename... R>
void RunFields(V& v, R&... r)
{
    v(Whole{"seed", 0, U32_MAX}, r.startSeed...);
    v(Whole{"generations", 0, MAX_UNATTENDED_GENERATIONS}, r.unattendedGenerations...);
}
constexpr Whole TURN_FIELD{"turn", 0, std::numeric_limits<std::uint64_t>::max()};

// "parameters population <u> steps <u> … start_energy <f>": the evolution's
// parameters, by the table's names and ranges; saves of older programs lack
// the record and load with the defaults.
constexpr const char* PARAMETERS_RECORD = "parameters";
template <typename V, typename... P>
void ParameterFields(V& v, P&... p)
{
    for (const ParameterInfo& info : ParameterTable()) {
        if (info.whole)
            v(Whole{info.name, static_cast<std::uint64_t>(info.min), static_cast<std::uint64_t>(info.max)},
              (p.*info.whole)...);
        else
            v(Real{info.name, static_cast<float>(info.min), static_cast<float>(info.max)}, (p.*info.real)...);
    }
}

// "fork seed <u32> generation <u>": a forked run's parent and where it forked;
// only forked runs have the record.
constexpr const char* FORK_RECORD = "fork";
template <typename V, typename... F>
void ForkFields(V& v, F&... f)
{
    v(Whole{"seed", 0, U32_MAX}, f.parentSeed...);
    v(Whole{"generation", 0, MAX_UNATTENDED_GENERATIONS}, f.generation...);
}

// "rotation <index> <13 floats>": a transform besides its position. Nothing
// turns a creature (its heading stays 0), so the rotation is the identity's:
// 1 on the diagonal, 0 (or −0) elsewhere.
template <typename V, typename M>
void RotationFields(V& v, M& m)
{
    for (auto* entry : {&m._11, &m._12, &m._13, &m._14, &m._21, &m._22, &m._23, &m._24, &m._31, &m._32, &m._33,
                        &m._34, &m._44}) {
        const float one = entry == &m._11 || entry == &m._22 || entry == &m._33 || entry == &m._44 ? 1.0f : 0.0f;
        v(Real{"rotation", one, one, Label::NONE}, *entry);
    }
}

// "lineage <index> id <g> <i> parents <g> <i> <g> <i>": who a creature is and
// whom it was bred from (generation 0: unknown).
template <typename V, typename C>
void LineageFields(V& v, C& c, const RecordLimits& limits)
{
    const std::uint64_t LAST_INDEX = limits.population - 1;
    v(Word{"id"});
    v(Whole{"generation", 0, MAX_UNATTENDED_GENERATIONS, Label::NONE}, c.id.generation);
    v(Whole{"index", 0, LAST_INDEX, Label::NONE}, c.id.index);
    v(Word{"parents"});
    for (auto& parent : c.parents) {
        v(Whole{"generation", 0, MAX_UNATTENDED_GENERATIONS, Label::NONE}, parent.generation);
        v(Whole{"index", 0, LAST_INDEX, Label::NONE}, parent.index);
    }
}

// "outsideChange <index> kind <0|1> generation <u> frame <u> index <i> held <0|1>
// position <f> <f> <f> renderFrequency <u> drawFlag <0|1>": a change from
// outside while breeding (world/OutsideChanges.h).
template <typename V, typename C>
void OutsideChangeFields(V& v, C& c, const RecordLimits& limits)
{
    v(Whole{"kind", 0, 1}, c.kind);
    v(Whole{"generation", 1, MAX_UNATTENDED_GENERATIONS}, c.generation);
    v(Whole{"frame", 0, U32_MAX}, c.frame);
    v(Signed{"index", -1, static_cast<std::int64_t>(limits.population) - 1}, c.index);
    v(Flag{"held"}, c.held);
    v(Word{"position"});
    v(Real{"position", -MAX_REACH, MAX_REACH, Label::NONE}, c.position.x);
    v(Real{"position", -MAX_REACH, MAX_REACH, Label::NONE}, c.position.y);
    v(Real{"position", -MAX_REACH, MAX_REACH, Label::NONE}, c.position.z);
    v(Whole{"renderFrequency", 0, MAX_RENDER_FREQUENCY}, c.renderFrequency);
    v(Flag{"drawFlag"}, c.drawFlag);
}

// "drawing goalBlink <0-255> heldPhase <f> overlayShown <0|1>"
template <typename V, typename... W>
void DrawingFields(V& v, W&... w)
{
    v(Whole{"goalBlink", 0, 255}, w.goalBlink...);
    v(Real{"heldPhase", 0.0f, MAX_PHASE}, w.heldPhase...);
    v(Flag{"overlayShown"}, w.overlayShown...);
}

// "water current <0|1>"
template <typename V, typename C>
void WaterFields(V& v, C& current)
{
    v(Whole{"current", 0, 1}, current);
}
// "heights <field 0|1> <x> <256 heights>"
constexpr Whole HEIGHTS_FIELD{"field", 0, 1, Label::NONE};
constexpr Signed HEIGHT_FIELD{"height", std::numeric_limits<std::int16_t>::min(),
                              std::numeric_limits<std::int16_t>::max(), Label::NONE};

// "feed cursor <x> <y> focused <0|1> keys … buttonsWentDown <n> <buttons>"
template <typename V, typename F>
void FeedFields(V& v, F& f)
{
    constexpr std::size_t BUTTONS = sizeof f.buttons;
    v(Word{"cursor"});
    v(Signed{"cursor", I32_MIN, I32_MAX, Label::NONE}, f.cursorX);
    v(Signed{"cursor", I32_MIN, I32_MAX, Label::NONE}, f.cursorY);
    v(Flag{"focused"}, f.focused);
    v(Word{"keys"});
    v(Codes{"key", KEYBOARD_STATE_SIZE}, f.keys);
    v(Word{"buttons"});
    v(Codes{"button", BUTTONS}, f.buttons);
    v(Word{"keysWentDown"});
    v(Codes{"key", KEYBOARD_STATE_SIZE}, f.keysWentDown);
    v(Word{"buttonsWentDown"});
    v(Codes{"button", BUTTONS}, f.buttonsWentDown);
}

// "mouse buttons <8 × 0|1> motion <x> <y> <z> totals <x> <y> <z> cursor <f> <f> clip <l> <t> <r> <b>"
template <typename V, typename M>
void MouseFields(V& v, M& m)
{
    v(Word{"buttons"});
    for (auto& button : m.state.rgbButtons)
        v(Flag{"button", Label::NONE, DI_PRESSED}, button);
    v(Word{"motion"});
    for (auto* value : {&m.state.lX, &m.state.lY, &m.state.lZ})
        v(Signed{"motion", I32_MIN, I32_MAX, Label::NONE}, *value);
    v(Word{"totals"});
    for (auto* value : {&m.totalX, &m.totalY, &m.totalZ})
        v(Signed{"totals", I32_MIN, I32_MAX, Label::NONE}, *value);
    v(Word{"cursor"});
    v(Real{"cursor", -MAX_CURSOR, MAX_CURSOR, Label::NONE}, m.cursorX);
    v(Real{"cursor", -MAX_CURSOR, MAX_CURSOR, Label::NONE}, m.cursorY);
    // The client area (0 0 width height, each side at most MAX_CLIENT_SIDE,
    // 0 before the window has one) or the mouse's first 1 1 -1 -1; whether it
    // is one of the two is asked where the save is read.
    v(Word{"clip"});
    v(Signed{"clip", 0, 1, Label::NONE}, m.clipLeft);
    v(Signed{"clip", 0, 1, Label::NONE}, m.clipTop);
    v(Signed{"clip", -1, MAX_CLIENT_SIDE, Label::NONE}, m.clipRight);
    v(Signed{"clip", -1, MAX_CLIENT_SIDE, Label::NONE}, m.clipBottom);
}

// "keyboard keys <n> <codes>": the keys the last input update saw down.
template <typename V, typename K>
void KeyboardFields(V& v, K* keys)
{
    v(Word{"keys"});
    v(Codes{"key", KEYBOARD_STATE_SIZE, DI_PRESSED}, keys);
}
