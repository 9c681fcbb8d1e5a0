// The server lists in the view host over a real document, both server trees
// and the two loopback pyftpdlib work sites: the folder commands change
// exactly the chosen entries and the lists follow the tasks' messages; the
// site list's deletes; the clipboard's own text; and a user who opens,
// selects, copies, pastes, drags and queues with the pointer and the keys.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/confirmdlg.h"
#include "engine/engineutil.h"
#include "engine/fileops.h"
#include "engine/planthread.h"
#include "engine/progthread.h"
#include "engine/shellseam.h"
#include "engine/viewslots.h"
#include "shell/settings/settings.h"
#include "shell/sitestore/storemessage.h"
#include "tests/confirm/boxdriver.h"
#include "tests/keeper/keeperfix.h"
#include "tests/launch/taskanswerer.h"
#include "tests/queue/queuefix.h"
#include "tests/support/peers.h"
#include "tests/views/viewhost.h"
#include "toolkit/clipboard.h"
#include "views/serlistrules.h"
#include "views/serlistview.h"
#include "views/sertreeview.h"

CWinApp theApp("views_serlist");

static const int s_unbuffered = setvbuf(stdout, nullptr, _IONBF, 0);

namespace {

using viewhost::WithErrorBoxes;

const uint32_t kBoxBits = (1u << OPTBIT_CONFIRM_DELETE_FILE) | (1u << OPTBIT_CONFIRM_PASTE) |
                          (1u << OPTBIT_CONFIRM_DROP) | (1u << OPTBIT_CONFIRM_LOOKUP) | (1u << OPTBIT_CONFIRM_EDIT) |
                          (1u << OPTBIT_CONFIRM_DOWNLOAD) | (1u << OPTBIT_CONFIRM_CONNECT) |
                          (1u << OPTBIT_CONFIRM_DELETE_SITE) | (1u << OPTBIT_CONFIRM_STOP) |
                          (1u << OPTBIT_CONFIRM_DISCONNECT) | (1u << OPTBIT_FXP) | (1u << OPTBIT_NOTIFIER);

// The shell's opens, from the open and edit tasks' threads.
std::mutex g_openLock;
std::vector<std::string> g_opened;
INT_PTR RecordOpen(const char* target, int)
{
  std::lock_guard<std::mutex> lock(g_openLock);
  g_opened.push_back(target);
  return 33;
}
BOOL RecordRun(const char*, int) { return TRUE; }
const ShellRunner kRecordingShell = {RecordOpen, RecordRun};
size_t Opened()
{
  std::lock_guard<std::mutex> lock(g_openLock);
  return g_opened.size();
}

// The document's boxes: answered from a script (then OK), each ask counted.
std::deque<int> g_docAnswers;
std::vector<UINT> g_docAsks;
int ScriptedDocBox(const DocBoxRequest& request, BOOL*)
{
  g_docAsks.push_back(request.stringId);
  if (g_docAnswers.empty())
    return IDOK;
  const int answer = g_docAnswers.front();
  g_docAnswers.pop_front();
  return answer;
}

struct Bench {
  queuetest::Harness harness;
  viewhost::CViewHost host;
  launchtest::CScriptedTaskDialogs dialogs;
  CSerTrView* tree1 = nullptr;
  CSerTrView1* tree2 = nullptr;
  CSerLiView* list1 = nullptr;
  CSerLiView1* list2 = nullptr;
  CZarnDoc& doc() { return *harness.doc; }

  Bench()
  {
    guitest::BecomeGuiThread();
    keepertest::FastSettings();
    AfxOleInit();
    CConfirmDlg::s_defaultTickPeriod = 100;
    g_optionFlags &= ~kBoxBits;
    g_viewColors[2] = RGB(220, 230, 255);
    g_viewColors[3] = RGB(255, 255, 210);
    g_downloadPath[0] = '\0';
    SetShellRunner(&kRecordingShell);
    SetDocBoxHook(&ScriptedDocBox);
    // The test's document keeps no registry store: its deletes find none.
    m_storeBoxes = SetSiteStoreMessageHook([](int, const char*, const char*) {});
    g_docAnswers.clear();
    g_docAsks.clear();
    g_opened.clear();
    // The document's default site is not one of the test's.
    delete doc().m_sites[0];
    doc().m_sites[0] = nullptr;
    doc().m_nSites = 0;
  }
  ~Bench()
  {
    for (int i = 0; i < MAX_SITES; ++i)
      if (CSiteItem* s = doc().m_sites[i])
        keepertest::StopKeeper(*s);
    SetShellRunner(nullptr);
    SetSiteStoreMessageHook(m_storeBoxes);
  }
  SiteStoreMessageFn m_storeBoxes = nullptr;
  // Slot `slot`: "site<n>" on s2s server n (0: a port nobody listens on).
  CSiteItem* AddSite(int slot, int n, const char* name = nullptr)
  {
    auto* site = new CSiteItem();
    const int port = n == 0 ? peers::UnusedPort() : peers::Port(("ZARN_S2S_PORT_" + std::to_string(n)).c_str());
    keepertest::SetUpSite(*site, port, "zarn", "secret", '0');
    CopySiteText(site->m_host, ("127.0.0." + std::to_string(n == 0 ? 1 : n)).c_str());
    CopySiteText(site->m_name, name != nullptr ? name : ("site" + std::to_string(n)).c_str());
    CopySiteText(site->m_remoteFolder, "/");
    site->SiteOptionDigits[1] = '0';
    site->SiteOptionDigits[2] = '0';
    site->SiteOptionDigits[4] = '1';
    doc().m_sites[slot] = site;
    ++doc().m_nSites;
    return site;
  }
  bool Make()
  {
    viewhost::HostViews views;
    views.funcView = true;
    if (!host.Make(views.Set(viewhost::kSerTree, RUNTIME_CLASS(CSerTrView))
                       .Set(viewhost::kSerTree1, RUNTIME_CLASS(CSerTrView1))
                       .Set(viewhost::kSerList, RUNTIME_CLASS(CSerLiView))
                       .Set(viewhost::kSerList1, RUNTIME_CLASS(CSerLiView1))))
      return false;
    host.ShowSecondServer(true);
    g_pMainFrame = &harness.frame;
    tree1 = DYNAMIC_DOWNCAST(CSerTrView, host.View(viewhost::kSerTree));
    tree2 = DYNAMIC_DOWNCAST(CSerTrView1, host.View(viewhost::kSerTree1));
    list1 = DYNAMIC_DOWNCAST(CSerLiView, host.View(viewhost::kSerList));
    list2 = DYNAMIC_DOWNCAST(CSerLiView1, host.View(viewhost::kSerList1));
    host.SetForegroundWindow();
    return tree1 && tree2 && list1 && list2;
  }
  static HTREEITEM Child(CSerTrViewBase* t, HTREEITEM parent, const char* name)
  {
    CTreeCtrl& c = t->GetTreeCtrl();
    for (HTREEITEM n = c.GetChildItem(parent); n != nullptr; n = c.GetNextSiblingItem(n))
      if (c.GetItemText(n) == name)
        return n;
    return nullptr;
  }
  static int Row(CSerLiViewBase* l, const char* name)
  {
    for (int i = 0; i < l->m_list.GetItemCount(); ++i)
      if (l->m_list.GetItemText(i, 0) == name)
        return i;
    return -1;
  }
  static std::set<std::string> Rows(CSerLiViewBase* l)
  {
    std::set<std::string> names;
    for (int i = 0; i < l->m_list.GetItemCount(); ++i)
      names.insert(std::string(l->m_list.GetItemText(i, 0)));
    return names;
  }
  static void Select(CSerLiViewBase* l, const std::vector<const char*>& names)
  {
    l->m_list.SetItemState(-1, 0, LVIS_SELECTED);
    for (const char* name : names)
      l->m_list.SetItemState(Row(l, name), LVIS_SELECTED, LVIS_SELECTED);
  }
  // Selects a node and waits for its listing's totals line.
  bool Open(CSerTrViewBase* t, HTREEITEM node)
  {
    CSerLiViewBase* l = t == tree1 ? static_cast<CSerLiViewBase*>(list1) : list2;
    l->SetStatusText("");
    t->GetTreeCtrl().SelectItem(node);
    return wintest::PumpUntil([&] { return l->StatusText().Find("Folders") >= 0; }, 20000) && Idle();
  }
  // No task runs, and the lists show again (a site's connection brings the
  // log tab up: the user clicks back to them).
  bool Idle()
  {
    if (!wintest::PumpUntil([&] { return doc().GetTaskThreadCount() == 0; }, 30000))
      return false;
    harness.Pump(100);
    return host.ShowFilesList();
  }
  static std::string Root(int n) { return peers::Env(("ZARN_S2S_ROOT_WIN_" + std::to_string(n)).c_str()); }
  // Ends the list's label edit with text typed into it.
  static bool EndEdit(CSerLiViewBase* l, const char* text)
  {
    if (!wintest::PumpUntil([&] { return l->m_list.GetEditControl() != nullptr; }, 5000))
      return false;
    HWND edit = l->m_list.GetEditControl()->m_hWnd;
    ::SetWindowTextA(edit, text);
    ::SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    return wintest::PumpUntil([&] { return l->m_list.GetEditControl() == nullptr; }, 5000);
  }
};

TEST(ViewsSerList, FolderCommandsChangeExactlyTheChosenEntries)
{
  Bench b;
  const std::string root = Bench::Root(2);
  for (const char* f : {"work\\d1", "work\\d2\\inner", "work\\dest"})
    tasktest::MakeFolder(root, f);
  for (const char* f : {"work\\a.txt", "work\\b.txt", "work\\c.txt", "work\\keep.txt", "work\\stay.txt",
                        "work\\d1\\x.txt", "work\\d2\\inner\\y.txt"})
    tasktest::MakeFile(root, f, 100);
  const std::string longName(255, 'n');
  tasktest::MakeFile(root, "work\\" + longName, 1);
  CSiteItem* site = b.AddSite(1, 2);
  ASSERT_TRUE(b.Make());
  HTREEITEM siteNode = site->m_hTreeNode;
  ASSERT_TRUE(b.Open(b.tree1, siteNode));
  HTREEITEM work = Bench::Child(b.tree1, siteNode, "work");
  ASSERT_NE(work, nullptr);
  ASSERT_TRUE(b.Open(b.tree1, work));
  CSerLiView* l = b.list1;
  const std::set<std::string> all = {"a.txt", "b.txt", "c.txt", "keep.txt", "stay.txt", "d1", "d2", "dest", longName};
  ASSERT_EQ(Bench::Rows(l), all);

  // Rename to the same name, to blanks, and an empty Make Folder: no task, no row.
  Bench::Select(l, {"b.txt"});
  l->OnRename();
  ASSERT_TRUE(Bench::EndEdit(l, "b.txt"));
  EXPECT_EQ(b.doc().GetTaskThreadCount(), 0);
  l->OnRename();
  ASSERT_TRUE(Bench::EndEdit(l, "   "));
  EXPECT_EQ(b.doc().GetTaskThreadCount(), 0);
  l->OnMakeFolder();
  EXPECT_EQ(l->m_list.GetItemCount(), (int)all.size() + 1);
  ASSERT_TRUE(Bench::EndEdit(l, "  "));
  EXPECT_EQ(b.doc().GetTaskThreadCount(), 0);
  EXPECT_EQ(Bench::Rows(l), all);
  // Names that would leave the folder: a box each, no task, nothing moved.
  const std::string refused = "This name cannot be used on the server:\r\n";
  Bench::Select(l, {"b.txt"});
  l->OnRename();
  std::string said;
  boxdriver::Driver shooter([&] {
    if (HWND box = boxdriver::WaitForBox("ZARN ERROR MESSAGE:", 20000)) {
      said = boxdriver::ItemText(box, 1169);
      viewhost::Shot("serlist_name_refused");
      boxdriver::Click(box, IDOK);
    }
  });
  Bench::EndEdit(l, "../b.txt");
  shooter.Join();
  EXPECT_EQ(said, refused + "../b.txt");
  l->OnMakeFolder();
  EXPECT_EQ(WithErrorBoxes([&] { Bench::EndEdit(l, ".."); }), (std::vector<std::string>{refused + ".."}));
  Bench::Select(l, {"b.txt"});
  l->OnRename();
  EXPECT_EQ(WithErrorBoxes([&] { Bench::EndEdit(l, std::string(256, 'r').c_str()); }).size(), 1u)
      << "a name longer than the server's 255";
  EXPECT_EQ(b.doc().GetTaskThreadCount(), 0);
  EXPECT_EQ(Bench::Rows(l), all);
  EXPECT_TRUE(tasktest::Exists(root + "\\work\\b.txt"));

  // A listing delivered while the new folder is named takes the placeholder;
  // the end of the edit then deletes no other row and makes nothing.
  l->OnMakeFolder();
  ASSERT_EQ(l->m_list.GetItemText(0, 0), "");
  EntryRecord fresh[3] = {};
  strcpy(fresh[0].m_name, "zz1");
  fresh[0].m_kind = kEntryFolder;
  strcpy(fresh[1].m_name, "zz2.txt");
  fresh[1].m_kind = kEntryFile;
  b.tree1->SendMessage(UWM_LISTING_READY, (WPARAM)work, (LPARAM)fresh);
  if (l->m_list.GetEditControl() != nullptr) {
    ASSERT_TRUE(Bench::EndEdit(l, "late"));
  }
  EXPECT_EQ(Bench::Rows(l), (std::set<std::string>{"zz1", "zz2.txt"}));
  EXPECT_EQ(b.doc().GetTaskThreadCount(), 0);
  EXPECT_FALSE(l->m_newFolderEdit);
  ASSERT_TRUE(b.Open(b.tree1, siteNode));
  work = Bench::Child(b.tree1, siteNode, "work");
  ASSERT_TRUE(b.Open(b.tree1, work));
  ASSERT_EQ(Bench::Rows(l), all);

  // Make Folder and Rename through their tasks: the rows follow the messages.
  l->OnMakeFolder();
  ASSERT_TRUE(Bench::EndEdit(l, " made "));
  ASSERT_TRUE(wintest::PumpUntil([&] { return Bench::Row(l, "made") >= 0; }, 20000));
  EXPECT_NE(Bench::Child(b.tree1, work, "made"), nullptr);
  EXPECT_EQ(Bench::Row(l, ""), -1);
  Bench::Select(l, {"a.txt"});
  l->OnRename();
  ASSERT_TRUE(Bench::EndEdit(l, "a2.txt"));
  ASSERT_TRUE(wintest::PumpUntil([&] { return Bench::Row(l, "a2.txt") >= 0 && Bench::Row(l, "a.txt") < 0; }, 20000));
  ASSERT_TRUE(b.Idle());
  EXPECT_TRUE(tasktest::Exists(root + "\\work\\made"));
  EXPECT_TRUE(tasktest::Exists(root + "\\work\\a2.txt"));
  EXPECT_FALSE(tasktest::Exists(root + "\\work\\a.txt"));

  // CHMOD: one file to the mode it has starts nothing; two files always start;
  // a name the command cannot carry starts nothing and says which.
  const int row = Bench::Row(l, "b.txt");
  ASSERT_GE(row, 0);
  const int mode = PermTextToMode(l->m_list.Row(row)->m_attributes);
  ASSERT_NE(mode, 0) << l->m_list.Row(row)->m_attributes;
  const int chmods = viewhost::ServerLogCount(2, "<- SITE CHMOD");
  Bench::Select(l, {"b.txt"});
  b.dialogs.chmod.Ok(ChmodValues{mode});
  l->OnChmod();
  EXPECT_EQ(b.doc().GetTaskThreadCount(), 0);
  EXPECT_EQ(b.dialogs.chmod.asked.back().mode, mode);
  Bench::Select(l, {"b.txt", "c.txt"});
  b.dialogs.chmod.Ok(ChmodValues{mode});
  l->OnChmod();
  ASSERT_TRUE(b.Idle());
  EXPECT_EQ(viewhost::ServerLogCount(2, "<- SITE CHMOD"), chmods + 2);
  Bench::Select(l, {"c.txt", longName.c_str()});
  b.dialogs.chmod.Ok(ChmodValues{600});
  EXPECT_EQ(WithErrorBoxes([&] { l->OnChmod(); }),
            (std::vector<std::string>{"The name is too long for this command:\r\n" + longName}));
  EXPECT_EQ(b.doc().GetTaskThreadCount(), 0);
  Bench::Select(l, {"b.txt", "keep.txt"});
  b.dialogs.chmod.Ok(ChmodValues{600});
  l->OnChmod();
  ASSERT_TRUE(b.Idle());
  l->OnRefresh();
  ASSERT_TRUE(wintest::PumpUntil([&] { return Bench::Row(l, "keep.txt") >= 0; }, 20000) && b.Idle());
  for (const char* name : {"b.txt", "keep.txt", "c.txt", "stay.txt"}) {
    const int r = Bench::Row(l, name);
    ASSERT_GE(r, 0) << name;
    const bool changed = strcmp(name, "b.txt") == 0 || strcmp(name, "keep.txt") == 0;
    EXPECT_EQ(PermTextToMode(l->m_list.Row(r)->m_attributes), changed ? 600 : mode) << name;
  }

  // Delete of files and folders (one with a folder inside): exactly those go.
  Bench::Select(l, {"c.txt", "d1", "d2"});
  l->OnDelete();
  ASSERT_TRUE(wintest::PumpUntil([&] { return Bench::Row(l, "d2") < 0 && Bench::Row(l, "c.txt") < 0; }, 30000));
  ASSERT_TRUE(b.Idle());
  for (const char* gone : {"c.txt", "d1", "d2"}) {
    EXPECT_FALSE(tasktest::Exists(root + "\\work\\" + gone)) << gone;
    EXPECT_EQ(Bench::Child(b.tree1, work, gone), nullptr) << gone;
  }
  EXPECT_TRUE(tasktest::Exists(root + "\\work\\stay.txt"));
  EXPECT_NE(Bench::Child(b.tree1, work, "dest"), nullptr);

  // Move: into the folder they are in, nothing; else exactly the chosen go.
  Bench::Select(l, {"keep.txt", "b.txt"});
  b.dialogs.moveTo.Ok(MoveToValues{" /work "});
  l->OnMove();
  EXPECT_EQ(b.doc().GetTaskThreadCount(), 0);
  b.dialogs.moveTo.Ok(MoveToValues{"work/dest"});
  l->OnMove();
  ASSERT_TRUE(wintest::PumpUntil([&] { return Bench::Row(l, "keep.txt") < 0 && Bench::Row(l, "b.txt") < 0; }, 30000));
  ASSERT_TRUE(b.Idle());
  EXPECT_TRUE(tasktest::Exists(root + "\\work\\dest\\keep.txt"));
  EXPECT_TRUE(tasktest::Exists(root + "\\work\\dest\\b.txt"));
  EXPECT_TRUE(tasktest::Exists(root + "\\work\\stay.txt"));
  EXPECT_GE(Bench::Row(l, "stay.txt"), 0);

  // Open and Edit hand the fetched copy in the temporary folder to the shell.
  Bench::Select(l, {"a2.txt"});
  l->OnView();
  ASSERT_TRUE(wintest::PumpUntil([] { return Opened() == 1; }, 20000));
  std::atomic<bool> asked{false};
  boxdriver::Driver driver([&] {
    if (HWND box = boxdriver::WaitForBox("Operation Confirmation", 20000)) {
      asked = boxdriver::ItemText(box, 1169).find("a2.txt") != std::string::npos;
      boxdriver::Click(box, IDCANCEL);
    }
  });
  l->OnEdit();
  ASSERT_TRUE(wintest::PumpUntil([] { return Opened() == 2; }, 20000));
  ASSERT_TRUE(b.Idle());
  driver.Join();
  EXPECT_TRUE(asked);
  char temp[MAX_PATH];
  ::GetTempPathA(sizeof temp, temp);
  for (const std::string& path : g_opened) {
    EXPECT_EQ(CString(path.c_str()).CompareNoCase(CString(temp) + "a2.txt"), 0) << path;
    EXPECT_EQ(queuetest::FileSizeOf(path), 100);
  }
}

TEST(ViewsSerList, SiteListDeletesEachChosenSiteOnceAndBothTreesFollow)
{
  Bench b;
  tasktest::MakeFolder(Bench::Root(3), "far");
  b.AddSite(1, 3);
  for (int slot : {2, 3, 4, 5})
    b.AddSite(slot, 0, ("dead" + std::to_string(slot)).c_str());
  ASSERT_TRUE(b.Make());
  CSerLiView* l = b.list1;
  ASSERT_TRUE(l->ShowsSites());
  EXPECT_EQ(std::string(l->StatusText()), "Total: 5 Sites");

  // The connect prompt answered Cancel: the refusal names the row.
  g_optionFlags |= 1u << OPTBIT_CONFIRM_CONNECT;
  g_docAnswers = {IDCANCEL, IDCANCEL};
  Bench::Select(l, {"dead2"});
  EXPECT_EQ(WithErrorBoxes([&] { l->OnConnect(); }), (std::vector<std::string>{"dead2 can't connect, terminated"}));
  Bench::Select(b.list2, {"dead2"});
  EXPECT_EQ(WithErrorBoxes([&] { b.list2->OnConnect(); }),
            (std::vector<std::string>{"dead2::Can't connect, terminated"}));
  g_optionFlags &= ~(1u << OPTBIT_CONFIRM_CONNECT);

  // Three rows, the second refused: the first and third go, the second is
  // asked once and stays chosen; the fourth is untouched.
  g_optionFlags |= 1u << OPTBIT_CONFIRM_DELETE_SITE;
  std::vector<std::string> order;
  for (int i = 0; i < l->m_list.GetItemCount(); ++i)
    if (l->m_list.GetItemText(i, 0).Find("dead") == 0)
      order.push_back(std::string(l->m_list.GetItemText(i, 0)));
  ASSERT_EQ(order.size(), 4u);
  Bench::Select(l, {order[0].c_str(), order[1].c_str(), order[2].c_str()});
  g_docAsks.clear();
  g_docAnswers = {IDOK, IDCANCEL, IDOK};
  l->OnDeleteSite();
  EXPECT_EQ(g_docAsks.size(), 3u);
  const std::set<std::string> left = Bench::Rows(l);
  EXPECT_EQ(left, (std::set<std::string>{"site3", order[1], order[3]}));
  EXPECT_EQ(l->SelectedRows(), (std::vector<int>{Bench::Row(l, order[1].c_str())}));
  CTreeCtrl& t1 = b.tree1->GetTreeCtrl();
  CTreeCtrl& t2 = b.tree2->GetTreeCtrl();
  for (const std::string& gone : {order[0], order[2]}) {
    EXPECT_EQ(Bench::Child(b.tree1, t1.GetRootItem(), gone.c_str()), nullptr) << gone;
    EXPECT_EQ(Bench::Child(b.tree2, t2.GetRootItem(), gone.c_str()), nullptr) << gone;
    EXPECT_EQ(Bench::Row(b.list2, gone.c_str()), -1) << gone;
  }
  g_optionFlags &= ~(1u << OPTBIT_CONFIRM_DELETE_SITE);

  // Pane 2 deletes a site while pane 1 shows a folder: pane 1's node goes too.
  HTREEITEM farNode = nullptr;
  ASSERT_TRUE(b.Open(b.tree1, b.doc().m_sites[1]->m_hTreeNode));
  farNode = Bench::Child(b.tree1, b.doc().m_sites[1]->m_hTreeNode, "far");
  ASSERT_TRUE(farNode != nullptr && b.Open(b.tree1, farNode));
  Bench::Select(b.list2, {order[3].c_str()});
  EXPECT_FALSE(b.list2->ShowsFolder());
  b.list2->OnDeleteSite();
  EXPECT_EQ(Bench::Child(b.tree1, t1.GetRootItem(), order[3].c_str()), nullptr);
  EXPECT_EQ(Bench::Child(b.tree2, t2.GetRootItem(), order[3].c_str()), nullptr);
  EXPECT_EQ(Bench::Row(b.list2, order[3].c_str()), -1);
  EXPECT_EQ(t1.GetSelectedItem(), farNode);

  // Modify Info: the row and both trees' nodes take the site's new name.
  int kept = -1;
  for (int i = 0; i < MAX_SITES; ++i)
    if (CSiteItem* s = b.doc().m_sites[i])
      if (order[1] == s->m_name)
        kept = i;
  ASSERT_GE(kept, 0);
  CSiteItem* keptSite = b.doc().m_sites[kept];
  t1.SelectItem(t1.GetRootItem());
  Bench::Select(l, {order[1].c_str()});
  SiteLoginValues values;
  values.host = keptSite->m_host;
  values.port = keptSite->m_port;
  values.name = "renamed";
  values.user = keptSite->m_user;
  values.password = keptSite->m_password;
  values.anonymous = '0';
  values.passive = '1';
  b.dialogs.modifyInfo.Ok(values);
  l->OnModifyInfo();
  EXPECT_EQ(b.dialogs.modifySites, (std::vector<int>{kept}));
  EXPECT_GE(Bench::Row(l, "renamed"), 0);
  EXPECT_EQ(std::string(t1.GetItemText(keptSite->m_hTreeNode)), "renamed");
  EXPECT_EQ(std::string(t2.GetItemText(keptSite->m_hTreeNode1)), "renamed");

  // Copy URL of a user login on another port: the clipboard holds the lines,
  // and the program's own text is the whole of them.
  CSerLiView* one = b.list1;
  b.tree1->GetTreeCtrl().SelectItem(b.doc().m_sites[1]->m_hTreeNode);
  ASSERT_TRUE(wintest::PumpUntil([&] { return Bench::Row(one, "far") >= 0; }, 20000) && b.Idle());
  Bench::Select(one, {"far"});
  one->OnCopyUrl();
  char clip[1024] = {};
  ASSERT_TRUE(GetClipboardText(clip, sizeof clip, one));
  const std::string port = std::to_string(peers::Port("ZARN_S2S_PORT_3"));
  EXPECT_EQ(std::string(clip), "ftp://zarn:secret@127.0.0.3:" + port + "/far/");
  EXPECT_EQ(std::string(g_ownClipboardText), std::string(clip));
}

// A row's centre on the screen.
CPoint RowCentre(CSerLiViewBase* l, int row)
{
  CRect r;
  l->m_list.GetItemRect(row, &r, LVIR_LABEL);
  l->m_list.ClientToScreen(&r);
  return r.CenterPoint();
}

template <class Done>
bool DoubleClickUntil(CPoint p, Done done)
{
  for (int attempt = 0; attempt < 3; ++attempt) {
    viewhost::Xdo(wintest::MoveTo(p.x, p.y) + " click --repeat 2 --delay 80 1");
    if (wintest::PumpUntil(done, 8000))
      return true;
  }
  return false;
}

bool SelectedNames(CSerLiViewBase* l, const std::set<std::string>& names)
{
  std::set<std::string> got;
  for (int row : l->SelectedRows())
    got.insert(std::string(l->m_list.GetItemText(row, 0)));
  return got == names;
}

// A right click at p, then a click on the menu's item of command id (or, with
// key, that key typed), until done() holds; the menu is left closed whatever
// happens.
template <class Done>
bool MenuItemUntil(CPoint p, UINT id, Done done, const char* shot = nullptr, const char* key = nullptr)
{
  // The menu runs its own loop inside this thread's pumping: the driver sees
  // it closed in every case, pressing again (a loaded X server drops input)
  // and at last Escape.
  auto gone = [](HWND popup) {
    for (int i = 0; i < 40 && ::IsWindowVisible(popup); ++i)
      ::Sleep(50);
    return !::IsWindowVisible(popup);
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    boxdriver::Driver driver([&] {
      viewhost::Xdo(wintest::MoveTo(p.x, p.y) + " click 3");
      HWND popup = nullptr;
      for (int i = 0; i < 100 && popup == nullptr; ++i, ::Sleep(50))
        popup = ::FindWindowA("#32768", nullptr);
      if (popup == nullptr)
        return;
      HMENU menu = (HMENU)::SendMessageA(popup, MN_GETHMENU, 0, 0);
      if (shot != nullptr)
        viewhost::Shot(shot);
      RECT item = {};
      bool found = false;
      for (int i = 0; menu != nullptr && i < ::GetMenuItemCount(menu); ++i)
        if (::GetMenuItemID(menu, i) == id)
          found = ::GetMenuItemRect(nullptr, menu, i, &item) != FALSE;
      for (int press = 0; press < 3 && found && ::IsWindowVisible(popup); ++press) {
        if (key != nullptr)
          viewhost::Xdo(std::string("key ") + key);
        else
          viewhost::Xdo(wintest::MoveTo((item.left + item.right) / 2, (item.top + item.bottom) / 2) + " click 1");
        if (gone(popup))
          return;
      }
      for (int i = 0; i < 10 && ::IsWindowVisible(popup); ++i) {
        viewhost::Xdo("key Escape");
        gone(popup);
      }
    });
    const bool ok = wintest::PumpUntil(done, 8000);
    driver.Join();
    if (ok)
      return true;
  }
  return false;
}

TEST(ViewsSerList, UserCopiesPastesAndDragsAcrossPanesAndQueuesADownload)
{
  Bench b;
  const std::string src = Bench::Root(2), dst = Bench::Root(3);
  tasktest::MakeFolder(src, "share");
  tasktest::MakeFolder(dst, "inbox");
  std::map<std::string, std::string> files;
  int seed = 1;
  for (const char* name : {"one.bin", "two words.bin", "three.bin", "four.bin", "queued.bin"}) {
    files[name] = queuetest::Pattern(20000 + 7919 * seed, seed);
    queuetest::WriteAll(src + "\\share\\" + name, files[name]);
    ++seed;
  }
  b.AddSite(1, 2);
  CSiteItem* second = b.AddSite(2, 3);
  ASSERT_TRUE(b.Make());
  CSerLiView* l1 = b.list1;
  CSerLiView1* l2 = b.list2;

  // Pane 1: the site, then its folder, opened by double clicks in the list.
  ASSERT_TRUE(DoubleClickUntil(RowCentre(l1, Bench::Row(l1, "site2")), [&] { return Bench::Row(l1, "share") >= 0; }));
  ASSERT_TRUE(b.Idle());
  ASSERT_TRUE(DoubleClickUntil(RowCentre(l1, Bench::Row(l1, "share")), [&] { return Bench::Row(l1, "one.bin") >= 0; }));
  ASSERT_TRUE(b.Idle());
  ASSERT_TRUE(b.Open(b.tree2, second->m_hTreeNode1));
  ASSERT_GE(Bench::Row(l2, "inbox"), 0);

  // Copy from pane 1's menu, Paste from pane 2's menu (below its rows).
  ASSERT_TRUE(viewhost::ClickTwoRows(l1->m_list, "one.bin", "two words.bin"));
  ::OpenClipboard(nullptr);
  ::EmptyClipboard();
  ::CloseClipboard();
  // Copy by its menu's shortcut character, Paste by a click on its item.
  ASSERT_TRUE(MenuItemUntil(RowCentre(l1, Bench::Row(l1, "one.bin")), ID_LIST_COPY,
                           [] { return ::IsClipboardFormatAvailable(g_clipFormat) != FALSE; }, "views_serlist_menu",
                           "c"));
  EXPECT_TRUE(SelectedNames(l1, {"one.bin", "two words.bin"}));
  CRect client;
  l2->m_list.GetClientRect(&client);
  CPoint empty(client.left + 60, client.bottom - 12);
  l2->m_list.ClientToScreen(&empty);
  const int stores = viewhost::ServerLogCount(3, "<- STOR");
  ASSERT_TRUE(MenuItemUntil(empty, ID_LIST_PASTE, [&] {
    return b.doc().GetTaskThreadCount() > 0 || viewhost::ServerLogCount(3, "<- STOR") > stores;
  }));
  ASSERT_TRUE(b.Idle());
  for (const char* name : {"one.bin", "two words.bin"})
    EXPECT_EQ(queuetest::ReadAll(dst + "\\" + name), files[name]) << name;

  // Two other rows dragged onto pane 2's folder row.
  ASSERT_TRUE(viewhost::ClickTwoRows(l1->m_list, "three.bin", "four.bin"));
  const std::string inbox = dst + "\\inbox\\";
  for (int attempt = 0; attempt < 3 && !queuetest::Exists(inbox + "four.bin"); ++attempt) {
    const CPoint from = RowCentre(l1, Bench::Row(l1, "three.bin")), to = RowCentre(l2, Bench::Row(l2, "inbox"));
    viewhost::Xdo(wintest::MoveTo(from.x, from.y) + " mousedown 1 sleep 0.3 mousemove " + std::to_string(from.x + 8) +
                  " " + std::to_string(from.y + 8) + " sleep 0.3 mousemove " + std::to_string(to.x) + " " +
                  std::to_string(to.y) + " sleep 0.5 mousemove " + std::to_string(to.x + 1) + " " +
                  std::to_string(to.y) + " sleep 0.5 mouseup 1");
    wintest::PumpUntil([&] { return b.doc().GetTaskThreadCount() > 0; }, 3000);
    ASSERT_TRUE(b.Idle());
  }
  for (const char* name : {"three.bin", "four.bin"})
    EXPECT_EQ(queuetest::ReadAll(inbox + name), files[name]) << name;
  EXPECT_FALSE(queuetest::Exists(inbox + "one.bin"));
  EXPECT_EQ(b.tree1->m_dragNode, nullptr);
  EXPECT_EQ(l2->m_dropRow, -1);

  // Add to Queue with the download folder set: the queue's workers fetch it.
  const std::string downloads = queuetest::FreshTemp("serlist-down");
  snprintf(g_downloadPath, sizeof g_downloadPath, "%s", downloads.c_str());
  g_optionFlags |= 1u << OPTBIT_QUEUE_AUTOSTART;
  Bench::Select(l1, {"queued.bin"});
  // The start the list asks for is only counted here: a started run fetches
  // and tidies the item away before the queue could be read; Run starts it.
  b.harness.frame.m_runQueue = false;
  l1->OnAddToQueue();
  ASSERT_TRUE(wintest::PumpUntil([&] { return b.host.QueuedItems().size() == 1; }, 5000));
  EXPECT_STREQ(b.host.QueuedItems()[0]->m_direction, "<-");
  EXPECT_STREQ(b.host.QueuedItems()[0]->m_remotePath, "/share");
  ASSERT_TRUE(b.harness.Run(90000)) << queuetest::QueueLogText();
  EXPECT_EQ(queuetest::ReadAll(downloads + "\\queued.bin"), files["queued.bin"]);
  g_optionFlags &= ~(1u << OPTBIT_QUEUE_AUTOSTART);

  // Both lists in the remote lists' colour with their totals lines.
  EXPECT_EQ(l1->m_list.GetBkColor(), (COLORREF)g_viewColors[3]);
  EXPECT_EQ(l2->m_list.GetBkColor(), (COLORREF)g_viewColors[3]);
  EXPECT_EQ(std::string(l1->StatusText()), "Total: 0 Folders 5 Files(" + std::string(FormatSize64(l1->m_list.m_totalBytes)) + ")");
  l1->m_list.SetFocus();
  b.host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  viewhost::Shot("views_serlist");
}

}  // namespace

// Rows move under the user's choice: a header click re-sorts, a worker's
// removal and a listing land while the Delete box is up (sent from another
// thread, as the workers send them). The list keeps the same entries selected
// and Delete removes exactly the entry chosen, never its new neighbour.
TEST(ViewsSerList, RowsMovingUnderTheChoiceLeaveDeleteOnTheChosenEntry)
{
  Bench b;
  const std::string root = Bench::Root(2);
  for (const char* f : {"moving\\a.txt", "moving\\b.txt", "moving\\c.txt", "moving\\d.txt", "moving\\e.txt"})
    tasktest::MakeFile(root, f, 10);
  CSiteItem* site = b.AddSite(1, 2);
  ASSERT_TRUE(b.Make());
  ASSERT_TRUE(b.Open(b.tree1, site->m_hTreeNode));
  HTREEITEM moving = Bench::Child(b.tree1, site->m_hTreeNode, "moving");
  ASSERT_NE(moving, nullptr);
  ASSERT_TRUE(b.Open(b.tree1, moving));
  CSerLiView* l = b.list1;
  auto selected = [&] {
    std::set<std::string> names;
    for (int row : l->SelectedRows())
      names.insert(std::string(l->m_list.GetItemText(row, 0)));
    return names;
  };
  const std::set<std::string> onlyC = {"c.txt"};

  // A user's clicks on the Name header reverse the order and back; c.txt stays
  // chosen. A click the X server dropped is clicked again, at most twice more.
  Bench::Select(l, {"c.txt"});
  CRect header;
  l->m_list.GetHeaderCtrl()->GetItemRect(0, &header);
  l->m_list.GetHeaderCtrl()->ClientToScreen(&header);
  int retries = 0;
  auto sortUntilFirst = [&](const char* first) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      retries += attempt > 0;
      viewhost::Xdo(wintest::MoveTo(header.CenterPoint().x, header.CenterPoint().y) + " click 1");
      if (wintest::PumpUntil([&] { return l->m_list.GetItemText(0, 0) == first; }, 5000))
        return true;
    }
    return false;
  };
  ASSERT_TRUE(sortUntilFirst("e.txt")) << "no descending sort after " << retries << " retries";
  EXPECT_EQ(selected(), onlyC);
  ASSERT_TRUE(sortUntilFirst("a.txt")) << "no ascending sort after " << retries << " retries";
  EXPECT_EQ(selected(), onlyC);
  EXPECT_LE(retries, 1) << "header clicks were dropped";

  // Delete c.txt; while its box is up, a.txt's removal lands (the rows below
  // it move up one: c.txt's old index is d.txt's now), then the folder's
  // listing again, with a new entry behind.
  g_optionFlags |= 1u << OPTBIT_CONFIRM_DELETE_FILE;
  Bench::Select(l, {"c.txt"});
  EntryRecord removed = {};
  strcpy(removed.m_name, "a.txt");
  removed.m_kind = kEntryFile;
  EntryRecord relisted[6] = {};
  const char* names[] = {"b.txt", "c.txt", "d.txt", "e.txt", "zz.txt"};
  for (int i = 0; i < 5; ++i) {
    strcpy(relisted[i].m_name, names[i]);
    relisted[i].m_kind = kEntryFile;
    relisted[i].m_size = 10;
  }
  std::atomic<bool> boxSeen{false}, selectionKept{false};
  boxdriver::Driver driver([&] {
    HWND box = boxdriver::WaitForBox("Operation Confirmation", 20000);
    if (box == nullptr)
      return;
    boxSeen = true;
    b.tree1->SendMessage(UWM_ENTRY_REMOVED, (WPARAM)moving, (LPARAM)&removed);
    b.tree1->SendMessage(UWM_LISTING_READY, (WPARAM)moving, (LPARAM)relisted);
    selectionKept = l->m_list.GetSelectedCount() == 1 &&
                    l->m_list.GetItemText(l->m_list.GetNextItem(-1, LVNI_SELECTED), 0) == "c.txt";
    boxdriver::Click(box, IDOK);
  });
  l->OnDelete();
  driver.Join();
  g_optionFlags &= ~(1u << OPTBIT_CONFIRM_DELETE_FILE);
  ASSERT_TRUE(boxSeen);
  EXPECT_TRUE(selectionKept) << "the list lost the chosen row when rows moved";
  ASSERT_TRUE(wintest::PumpUntil([&] { return Bench::Row(l, "c.txt") < 0; }, 20000));
  ASSERT_TRUE(b.Idle());
  EXPECT_FALSE(tasktest::Exists(root + "\\moving\\c.txt"));
  for (const char* kept : {"a.txt", "b.txt", "d.txt", "e.txt"})
    EXPECT_TRUE(tasktest::Exists(root + "\\moving\\" + kept)) << kept << " was deleted in c.txt's place";
  EXPECT_GE(Bench::Row(l, "d.txt"), 0);
}
