// A short message over the frame for a while, such as the name of the save
// F5 has written: one line of the world's font on a translucent panel, drawn
// as the statistics overlay draws its own. It lasts two seconds in a window;
// a headless run has no time of its own, and the page's frames must follow
// from its input log, so there it lasts a number of turns (two seconds at 60
// turns a second) and the frames repeat. With no message shown nothing is
// drawn, nor made.
#pragma once

#include <chrono>
#include <string>

class CBitmapFont;
class CSprite;

constexpr std::chrono::milliseconds NOTICE_TIME{2000}; // in a window
constexpr long long NOTICE_TURNS = 120;                // elsewhere: the turns after the one it was shown in

class CNotice {
public:
    // countTurns: the message lasts NOTICE_TURNS turns instead of NOTICE_TIME.
    explicit CNotice(bool countTurns) : countTurns(countTurns) {}
    // Before the bitmap manager goes, which holds the panel's texture.
    ~CNotice();
    CNotice(const CNotice&) = delete;
    CNotice& operator=(const CNotice&) = delete;

    // From now on, after the turn numbered turn.
    void Show(const std::string& text, long long turn);
    // Whether a frame drawn in the turn numbered turn shows it.
    bool Shown(long long turn) const;
    // Draws it when shown; needs the device, the bitmap manager and a scene
    // in progress (it enters and leaves the 2D drawing mode itself).
    void Draw(CBitmapFont* font, long long turn);

private:
    bool countTurns;
    std::string text;
    long long shownAfterTurn = 0;
    std::chrono::steady_clock::time_point shownUntil{};
    CSprite* panel = nullptr; // made at the first Draw
};
