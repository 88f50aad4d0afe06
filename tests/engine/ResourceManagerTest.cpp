#include "engine/graphics/ResourceManager.h"
#include "engine/services/Log.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every resource event, in order, as "refresh:name" or "destroy:name".
std::vector<std::string> events;

class CProbe : public CResource {
public:
    explicit CProbe(const char* name) : CResource(name) {}
    ~CProbe() override { events.push_back("destroy:" + Label()); }
    bool Refresh() override
    {
        events.push_back("refresh:" + Label());
        return true;
    }
    std::string Label() const { return name ? name.get() : "(null)"; }
};

class CProbeManager : public CResourceManager {
public:
    explicit CProbeManager(int capacity) : CResourceManager(capacity) {}
    CResource* Create(const char* key) override
    {
        creations += 1;
        return failCreation ? nullptr : new CProbe(key);
    }
    CResource* Get(const char* name) { return FindOrCreate(name); }

    int creations = 0;
    bool failCreation = false;
};

// A log of its own in a temporary folder, read back as text.
class Registry : public testing::Test {
protected:
    void SetUp() override
    {
        events.clear();
        dir.Enter();
        OpenLog();
    }
    void TearDown() override { CloseLog(); }
    std::string LogText() const
    {
        const std::string text = dir.ReadText("Log.txt");
        return text.substr(text.find('\n') + 1); // after the banner line
    }

    TempFolder dir;
};

} // namespace

TEST(NameChecksum, SumsOfSignedBytesModulo255)
{
    const struct {
        const char* text;
        int checksum;
    } cases[] = {
        {"", 0}, {"abc", 331}, {"Cell", 385},
        // s1 = 255 is reduced to 0 before it is added.
        {"\x7f\x7f\x01", 381},
        // Bytes above 127 count as negative: s1 wraps to 2^32 − 1, which is
        // reduced by 255 and added to s2 as is.
        {"\xff", static_cast<int>(0xFFFFFFFFu - 255u)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameChecksum(c.text), c.checksum) << c.text;
    CResource resource("Cell");
    EXPECT_EQ(resource.nameHash, 385);
    EXPECT_EQ(CResource(nullptr).nameHash, 0);
}

TEST_F(Registry, RepeatRequestsShareOneResourceAndAreLogged)
{
    CProbeManager manager(8);
    CResource* first = manager.Get("Cell");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->refCount, 0);
    EXPECT_EQ(manager.Get("Cell"), first);
    EXPECT_EQ(manager.Get("Cell"), first);
    EXPECT_EQ(first->refCount, 2);
    EXPECT_EQ(manager.creations, 1);
    EXPECT_EQ(manager.count, 1u);
    EXPECT_EQ(LogText(), "\nAlready in memory Cell : 1\nAlready in memory Cell : 2");

    CResource* other = manager.Get("cell");
    EXPECT_NE(other, first) << "keys differing in case are different resources";
    EXPECT_EQ(manager.creations, 2);
    EXPECT_EQ(manager.Find("cell"), other);
    EXPECT_EQ(manager.Find("CELL"), nullptr);
}

TEST_F(Registry, ReleasesOnlyLowerTheCount)
{
    CProbeManager manager(8);
    CResource* texture = manager.Get("Rock");
    manager.Release(texture);
    EXPECT_EQ(texture->refCount, -1);
    EXPECT_EQ(manager.Find("Rock"), texture);
    EXPECT_EQ(manager.Get("Rock"), texture);
    EXPECT_EQ(texture->refCount, 0);

    CResource* cleared = texture;
    manager.ReleaseAndClear(cleared);
    EXPECT_EQ(cleared, nullptr);
    EXPECT_EQ(texture->refCount, -1);
    manager.ReleaseAndClear(cleared);
    EXPECT_EQ(texture->refCount, -1);
    EXPECT_TRUE(events.empty());
}

TEST_F(Registry, DuplicateAddIsLoggedAndRegisteredButTheFirstIsFound)
{
    CProbeManager manager(8);
    CResource* first = new CProbe(nullptr);
    CResource* second = new CProbe("old name");
    EXPECT_EQ(manager.Add(first, "Goal"), 1u);
    EXPECT_EQ(manager.Add(second, "Goal"), 2u);
    EXPECT_STREQ(second->name.get(), "Goal");
    EXPECT_EQ(second->nameHash, NameChecksum("Goal"));
    EXPECT_EQ(manager.Find("Goal"), first);
    EXPECT_EQ(manager.Get("Goal"), first);
    EXPECT_EQ(LogText(), "\nResource already exist 'Goal'\nAlready in memory Goal : 1");

    manager.AddNamed(new CProbe(nullptr), "Named");
    EXPECT_NE(manager.Find("Named"), nullptr);
    EXPECT_EQ(manager.count, 3u);
}

TEST_F(Registry, RefreshAllVisitsEveryResourceInOrder)
{
    CProbeManager manager(8);
    EXPECT_EQ(manager.RefreshAll(), 0u);
    manager.Get("a");
    manager.Get("b");
    manager.failCreation = true;
    EXPECT_EQ(manager.Get("lost"), nullptr);
    manager.failCreation = false;
    manager.Get("c");
    EXPECT_EQ(manager.count, 4u) << "a failed creation still takes its entry";
    EXPECT_EQ(manager.RefreshAll(), 4u);
    EXPECT_EQ(events, (std::vector<std::string>{"refresh:a", "refresh:b", "refresh:c"}));
}

TEST_F(Registry, ReleaseFromDestroysTheTailInOrderAndTheDestructorTheRest)
{
    {
        CProbeManager manager(8);
        for (const char* name : {"a", "b", "c", "d"})
            manager.Get(name);
        manager.ReleaseFrom(4);
        EXPECT_TRUE(events.empty());
        manager.ReleaseFrom(2);
        EXPECT_EQ(events, (std::vector<std::string>{"destroy:c", "destroy:d"}));
        EXPECT_EQ(manager.count, 2u);
        EXPECT_EQ(manager.Find("c"), nullptr);
        manager.Get("e");
        EXPECT_EQ(manager.count, 3u);
        events.clear();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"destroy:a", "destroy:b", "destroy:e"}));

    CProbeManager emptied(8);
    emptied.Get("x");
    emptied.ReleaseFrom(0);
    EXPECT_EQ(emptied.count, 0u);
    EXPECT_EQ(emptied.Find("x"), nullptr);
}

TEST_F(Registry, AFullRegistryGrows)
{
    CProbeManager manager(2);
    std::vector<CResource*> made;
    for (int i = 0; i < 9; ++i)
        made.push_back(manager.Get(std::to_string(i).c_str()));
    manager.Add(new CProbe(nullptr), "added");
    EXPECT_EQ(manager.count, 10u);
    EXPECT_GE(manager.capacity, 10);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(manager.Find(std::to_string(i).c_str()), made[i]);
    EXPECT_NE(manager.Find("added"), nullptr);

    CProbeManager none(0);
    EXPECT_NE(none.Get("first"), nullptr);
    EXPECT_EQ(none.count, 1u);
}

TEST_F(Registry, OverlongKeysAreCutToTheKeyBuffer)
{
    CProbeManager manager(4);
    const std::string longName(2000, 'k');
    CResource* resource = manager.Get(longName.c_str());
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(std::string(resource->name.get()), longName.substr(0, RESOURCE_KEY_BUFFER - 1));
    EXPECT_EQ(manager.Get(longName.c_str()), resource);
    EXPECT_EQ(manager.creations, 1);
}
