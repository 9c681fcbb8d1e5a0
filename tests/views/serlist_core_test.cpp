// The server lists' rules without the window: listing permissions to a mode
// (setuid, setgid and sticky without execute add nothing), the attribute
// command's bound, the Copy URL lines, the Delete Site walk, and the
// new-folder row followed by its record while rows come and go around it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "views/filerows.h"
#include "views/serlistrules.h"

namespace {

TEST(SerListRules, PermissionTextsGiveTheModeTheFilesHave)
{
  EXPECT_EQ(PermTextToMode("-rwxr-xr-x"), 755);
  EXPECT_EQ(PermTextToMode("-rwSr--r--"), 644);
  EXPECT_EQ(PermTextToMode("-rwsr--r--"), 744);
  EXPECT_EQ(PermTextToMode("drwxrwxrwT"), 776);
  EXPECT_EQ(PermTextToMode("drwxrwxrwt"), 777);
  EXPECT_EQ(PermTextToMode("-rwSr-S--T"), 640);
  EXPECT_EQ(PermTextToMode("lrwxrwxrwx"), 777);
  EXPECT_EQ(PermTextToMode("----------"), 0);
  EXPECT_EQ(PermTextToMode("-rw-r--r--+"), 644) << "an ACL mark behind the ten";
  EXPECT_EQ(PermTextToMode(""), 0);
  EXPECT_EQ(PermTextToMode("rwx"), 0);
  EXPECT_EQ(PermTextToMode("-rwxr-xr-"), 0);
  EXPECT_EQ(PermTextToMode(nullptr), 0);
}

TEST(SerListRules, TheAttributeCommandNeverExceedsWhatATaskSends)
{
  std::string text = "unchanged";
  ASSERT_TRUE(FormatChmodText(755, "a b.txt", &text));
  EXPECT_EQ(text, "CHMOD 755 a b.txt");
  // "CHMOD 644 " is 10 characters: a name of 249 fits exactly, 250 does not.
  const std::string fits(249, 'n'), over(250, 'n'), longest(255, 'n');
  ASSERT_TRUE(FormatChmodText(644, fits.c_str(), &text));
  EXPECT_EQ(text.size(), kChmodTextMax);
  text = "unchanged";
  EXPECT_FALSE(FormatChmodText(644, over.c_str(), &text));
  EXPECT_FALSE(FormatChmodText(7, longest.c_str(), &text));
  EXPECT_EQ(text, "unchanged");
  ASSERT_TRUE(FormatChmodText(0, "", &text));
  EXPECT_EQ(text, "CHMOD 0 ");
}

TEST(SerListRules, CopyUrlLinesCarryTheLoginOnlyWhereTheSiteNeedsIt)
{
  UrlSite anon;
  anon.host = "ftp.example.org";
  anon.user = "anonymous";
  anon.password = "me@";
  anon.anonymous = true;
  const std::vector<UrlRow> rows = {{"a.txt", false}, {"sub dir", true}};
  EXPECT_EQ(CopyUrlText(anon, "/pub", rows), "\r\nftp://ftp.example.org/pub/a.txt\r\nftp://ftp.example.org/pub/sub dir/");
  EXPECT_EQ(CopyUrlText(anon, "/", {{"x", false}}), "\r\nftp://ftp.example.org/x");
  EXPECT_EQ(CopyUrlText(anon, "", {{"x", false}}), "\r\nftp://ftp.example.org/x");

  UrlSite user = anon;
  user.anonymous = false;
  user.user = "zarn";
  user.password = "secret";
  user.port = 2121;
  EXPECT_EQ(CopyUrlText(user, "/home/z/", {{"f", false}, {"d", true}}),
            "\r\nftp://zarn:secret@ftp.example.org:2121/home/z/f\r\nftp://zarn:secret@ftp.example.org:2121/home/z/d/");
  user.port = 21;
  EXPECT_EQ(CopyUrlText(user, "/", {{"f", false}}), "\r\nftp://zarn:secret@ftp.example.org/f");
  EXPECT_EQ(CopyUrlText(user, "/", {}), "");

  // A 255-byte name is copied whole (the text the clipboard monitor compares
  // with is not cut either).
  const std::string name(255, 'q');
  const std::string text = CopyUrlText(anon, "/pub", {{name, false}});
  EXPECT_EQ(text.size(), 2 + std::string("ftp://ftp.example.org/pub/").size() + 255);
  g_ownClipboardText = CString(text.c_str() + 2);
  EXPECT_EQ(std::string(g_ownClipboardText), text.substr(2));
}

TEST(SerListRules, DeleteSiteAsksEachChosenSiteOnceInRowOrder)
{
  std::vector<int> asked;
  // Three rows chosen, the second refused: the first and third go, the second
  // is asked once and is the one left.
  const std::vector<int> refused = DeleteSitesInOrder({4, 0, 9}, [&](int slot) {
    asked.push_back(slot);
    return slot != 0;
  });
  EXPECT_EQ(asked, (std::vector<int>{4, 0, 9}));
  EXPECT_EQ(refused, (std::vector<int>{0}));
  asked.clear();
  EXPECT_EQ(DeleteSitesInOrder({1, 2}, [&](int s) { asked.push_back(s); return false; }), (std::vector<int>{1, 2}));
  EXPECT_EQ(asked, (std::vector<int>{1, 2}));
  EXPECT_TRUE(DeleteSitesInOrder({}, [](int) { return true; }).empty());
}

CFileListItem* Row(const char* name, int kind, int64_t size = 0)
{
  auto* row = new CFileListItem;
  std::strcpy(row->m_name, name);
  row->m_kind = kind;
  row->m_size = size;
  return row;
}

TEST(SerListRules, TheNewFolderRowIsFoundByItsRecordOrNotAtAll)
{
  CFileRowStore s;
  s.FillRows(Row("b", kRowFolder), 1, -1, TRUE);
  s.FillRows(Row("f.txt", kRowFile, 5), 1, -1, TRUE);
  const int at = s.InsertRow(0, "", kRowFolder);
  ASSERT_EQ(at, 0);
  s.HoldRow(at);
  // Rows added in front, a sort and a delete around it: still the empty-named row.
  s.FillRows(Row("a", kRowFolder), 1, -1, TRUE);
  s.FillRows(Row("c", kRowFolder), 1, 0, TRUE);
  s.DeleteRow(s.RowCount() - 1);
  int held = s.HeldRowIndex();
  ASSERT_GE(held, 0);
  EXPECT_STREQ(s.m_rows[(size_t)held]->m_name, "");
  // Deleted: never another row, also when a new row takes its memory.
  s.DeleteRow(held);
  EXPECT_EQ(s.HeldRowIndex(), -1);
  const int again = s.InsertRow(0, "", kRowFolder);
  s.HoldRow(again);
  s.ClearRows();
  for (int i = 0; i < 50; ++i)
    s.FillRows(Row(("r" + std::to_string(i)).c_str(), i % 2 ? kRowFile : kRowFolder), 1, -1, TRUE);
  EXPECT_EQ(s.HeldRowIndex(), -1);
  EXPECT_TRUE(s.InvariantHolds());
}

}  // namespace
