// CArray: appending, inserting, removing and growing keep the elements in
// order and the indexes the callers were given.
#include <afxwin.h>
#include <afxtempl.h>

#include <gtest/gtest.h>

namespace {

// Puts a comma between elements and none before the first, so an empty element shows as two
// adjacent commas ("e,,g") and an empty array gives an empty string.
CString Joined(const CArray<CString>& items)
{
    CString all;
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
        all += (i ? L"," : L"") + items[i];
    return all;
}

}  // namespace

TEST(Array, EditsKeepOrderAndIndexes)
{
    CArray<CString> items;
    EXPECT_TRUE(items.IsEmpty());
    EXPECT_EQ(items.GetUpperBound(), -1);
    EXPECT_EQ(items.Add(L"b"), 0);
    EXPECT_EQ(items.Add(L"d"), 1);
    items.InsertAt(0, L"a");
    // Inserts two copies of "c" at index 2, moving "d" from index 2 to index 4.
    items.InsertAt(2, L"c", 2);
    EXPECT_STREQ(Joined(items), L"a,b,c,c,d");
    items.RemoveAt(2);
    items.SetAt(3, L"e");
    EXPECT_STREQ(Joined(items), L"a,b,c,e");
    // Index 5 is past the end of the four-element array, so it grows to six, and index 4 gets an
    // empty default CString.
    items.SetAtGrow(5, L"g");
    EXPECT_STREQ(Joined(items), L"a,b,c,e,,g");
    EXPECT_EQ(items.GetCount(), 6);
    items.ElementAt(4) = L"f";
    // Shrinking to 5 drops "g", the only element past index 4.
    items.SetSize(5);
    EXPECT_STREQ(Joined(items), L"a,b,c,e,f");

    CArray<CString> more;
    more.Add(L"x");
    // Append returns the index of the first appended element, which is the old size, 5.
    EXPECT_EQ(items.Append(more), 5);
    EXPECT_STREQ(Joined(items), L"a,b,c,e,f,x");
    // Copy replaces more's contents with items', so emptying items afterwards leaves more whole.
    more.Copy(items);
    items.RemoveAll();
    EXPECT_EQ(items.GetSize(), 0);
    EXPECT_STREQ(Joined(more), L"a,b,c,e,f,x");
    EXPECT_STREQ(more.GetData()[1], L"b");
}
