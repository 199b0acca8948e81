/*
 * Exercises an ordered list of attribute names and values: adding, reading by index, comparing,
 * copying and a failed growth. Entries are usually put in through one helper and read back with
 * Get, where a null value means the attribute has none and an empty string means it has an empty
 * one.
 */
#include "toolbox/attr_list.h"

#include <gtest/gtest.h>

#include "toolbox/memory.h"

namespace {

void Fill(cAttrList& list, std::initializer_list<std::pair<const char*, const char*>> pairs) {
    // Length -1 takes the text up to its NUL, and 0 marks a missing value. A failed assertion here
    // leaves only this helper, not the test that called it.
    for (auto [name, value] : pairs) ASSERT_EQ(list.Add(name, value, -1, value ? -1 : 0), kNoErr);
}

TEST(AttrList, KeepsOrderRepeatsAndValuelessAttributes) {
    cAttrList list;
    Fill(list, {{"onclick", "go()"}, {"data-x", nullptr}, {"onclick", "again()"}});
    ASSERT_EQ(list.Add("nowrap", "ignored", -1, 0), kNoErr);  // value length 0: no value
    const char* name;
    const char* value;
    ASSERT_TRUE(list.Get(0, &name, &value));
    EXPECT_STREQ(name, "onclick");
    EXPECT_STREQ(value, "go()");
    ASSERT_TRUE(list.Get(2, &name, &value));
    EXPECT_STREQ(value, "again()");
    ASSERT_TRUE(list.Get(3, &name, &value));
    EXPECT_STREQ(name, "nowrap");
    EXPECT_EQ(value, nullptr);
    // Four entries have indexes 0 to 3, so 4 is the first one refused.
    EXPECT_FALSE(list.Get(4, &name, &value));
}

TEST(AttrList, AddCopiesByLength) {
    cAttrList list;
    // Only 5 and 2 characters are taken, giving "width" and "10", each ended by its own NUL.
    ASSERT_EQ(list.Add("widthXYZ", "10px", 5, 2), kNoErr);
    const char* name;
    const char* value;
    list.Get(0, &name, &value);
    EXPECT_STREQ(name, "width");
    EXPECT_STREQ(value, "10");
}

TEST(AttrList, Equality) {
    cAttrList a, same, upper, reordered, valueless, longer;
    Fill(a, {{"x", "1"}, {"y", "2"}});
    Fill(same, {{"x", "1"}, {"y", "2"}});
    Fill(upper, {{"X", "1"}, {"y", "2"}});
    Fill(reordered, {{"y", "2"}, {"x", "1"}});
    Fill(valueless, {{"x", nullptr}, {"y", "2"}});
    Fill(longer, {{"x", "1"}, {"y", "2"}, {"z", "3"}});
    EXPECT_TRUE(a.Equals(&a));
    EXPECT_TRUE(a.Equals(&same));
    EXPECT_FALSE(a.Equals(&upper));
    EXPECT_FALSE(a.Equals(&reordered));
    // A missing value differs from "1" whichever list is asked.
    EXPECT_FALSE(a.Equals(&valueless));
    EXPECT_FALSE(valueless.Equals(&a));
    EXPECT_FALSE(a.Equals(&longer));
    EXPECT_FALSE(a.Equals(nullptr));
}

TEST(AttrList, CopyFromReplacesTheDestination) {
    cAttrList three, five;
    Fill(three, {{"a", "1"}, {"b", nullptr}, {"c", ""}});
    Fill(five, {{"p", "1"}, {"q", "2"}, {"r", "3"}, {"s", "4"}, {"t", "5"}});
    // The copy runs from three into five, despite how the call reads: five drops from 5 entries to
    // 3.
    ASSERT_EQ(three.CopyFrom(five), kNoErr);
    EXPECT_EQ(five.Count(), 3);
    EXPECT_TRUE(three.Equals(&five));
    const char* name;
    const char* value;
    five.Get(2, &name, &value);
    EXPECT_STREQ(value, "");  // an empty value stays present
    three.Get(0, &name, nullptr);
    // Here value receives the name of five's first entry, so the next check compares two name
    // pointers.
    five.Get(0, &value, nullptr);
    EXPECT_NE(name, value);  // deep copies
    cDynArray& base = five;
    EXPECT_EQ(three.CopyTo(base), kNoErr);
    EXPECT_EQ(five.Count(), 3);
}

TEST(AttrList, GrowthFailureLeavesTheListAsItWas) {
    cAttrList list;
    Fill(list, {{"a", "1"}});
    // Armed after Fill, so the allocations made for "a" are not counted against the 2.
    ScopedAllocationFailure fail(2);  // both copies succeed, growth fails
    EXPECT_EQ(list.Add("b", "2", -1, -1), kMemFullErr);
    EXPECT_EQ(list.Count(), 1);
}

}  // namespace
