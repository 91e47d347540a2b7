// The form description of the main window: its components, their
// properties, and the handler of each menu item.
#include "app/main_form.hpp"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>

#include "app/export_file.hpp"
#include "app/history_view.hpp"
#include "app/messages_view.hpp"
#include "app/person_view.hpp"
#include "app/result_tables.hpp"
#include "calendar/period.hpp"

#include "ui/date_box.hpp"
#include "ui/fonts.hpp"
#include "ui/text.hpp"

namespace zunkaro {
namespace {

// The texts of the form, in Shift-JIS.
constexpr std::string_view kCaption = "Zunkaro";
// "ＭＳ Ｐゴシック"
constexpr std::string_view kFormFont = "\x82l\x82r \x82o\x83S\x83V\x83\x62\x83N";
// "ＭＳ ゴシック"
constexpr std::string_view kViewFont = "\x82l\x82r \x83S\x83V\x83\x62\x83N";
constexpr int kFontPixels = 12;
// The width of the report's lines, in half-width cells.
constexpr int kReportColumns = 74;

// "ﾌｧｲﾙ(&F)"
constexpr std::string_view kFileMenu = "\xcc\xa7\xb2\xd9(&F)";
// "ﾛｸﾞﾌｧｲﾙを開く(&O)"
constexpr std::string_view kOpenLog = "\xdb\xb8\xde\xcc\xa7\xb2\xd9\x82\xf0\x8aJ\x82\xad(&O)";
// "ﾌｫﾙﾀﾞを開く(&D)"
constexpr std::string_view kOpenFolder = "\xcc\xab\xd9\xc0\xde\x82\xf0\x8aJ\x82\xad(&D)";
// "集計結果をﾌｧｲﾙに保存(&S)"
constexpr std::string_view kSaveReport =
    "\x8fW\x8cv\x8c\x8b\x89\xca\x82\xf0\xcc\xa7\xb2\xd9\x82\xc9\x95\xdb\x91\xb6(&S)";
// "最近開いたﾛｸﾞ"
constexpr std::string_view kRecentLogs = "\x8d\xc5\x8b\xdf\x8aJ\x82\xa2\x82\xbd\xdb\xb8\xde";
// "エクスポート(&E)…"
constexpr std::string_view kExport = "\x83G\x83N\x83X\x83|\x81[\x83g(&E)\x81" "c";
constexpr std::string_view kSeparator = "-";
// "終了(&X)"
constexpr std::string_view kExit = "\x8fI\x97\xb9(&X)";
// "ﾍﾙﾌﾟ(&H)"
constexpr std::string_view kHelpMenu = "\xcd\xd9\xcc\xdf(&H)";
// "目次(&C)"
constexpr std::string_view kContents = "\x96\xda\x8e\x9f(&C)";
// "ｷｰﾜｰﾄﾞ検索(&K)"
constexpr std::string_view kKeywordSearch = "\xb7\xb0\xdc\xb0\xc4\xde\x8c\x9f\x8d\xf5(&K)";
// "ﾊﾞｰｼﾞｮﾝ情報(&A)"
constexpr std::string_view kVersionInfo = "\xca\xde\xb0\xbc\xde\xae\xdd\x8f\xee\x95\xf1(&A)";

// "ﾛｸﾞﾌｧｲﾙを開く"
constexpr std::string_view kOpenTitle = "\xdb\xb8\xde\xcc\xa7\xb2\xd9\x82\xf0\x8aJ\x82\xad";
// "ﾛｸﾞﾌｧｲﾙ(*.log)|*.log|ﾃｷｽﾄ(*.txt)|*.txt|全てのﾌｧｲﾙ(*.*)|*.*|
// ﾛｸﾞと書庫(*.log *.txt *.zip ... *.zst)|*.log;*.txt;*.zip;...;*.zst": the
// logs and every archive and compressed file the window reads, together.
constexpr std::string_view kOpenFilter =
    "\xdb\xb8\xde\xcc\xa7\xb2\xd9(*.log)|*.log|\xc3\xb7\xbd\xc4(*.txt)|*.txt|"
    "\x91S\x82\xc4\x82\xcc\xcc\xa7\xb2\xd9(*.*)|*.*|"
    "\xdb\xb8\xde\x82\xc6\x8f\x91\x8c\xc9(*.log *.txt *.zip *.lzh *.lha *.tar *.tgz *.tar.gz "
    "*.tar.bz2 *.tar.xz *.tar.zst *.7z *.gz *.bz2 *.xz *.zst)|"
    "*.log;*.txt;*.zip;*.lzh;*.lha;*.tar;*.tgz;*.tar.gz;*.tar.bz2;*.tar.xz;*.tar.zst;*.7z;*.gz;*.bz2;"
    "*.xz;*.zst";
// "ﾌｫﾙﾀﾞを開く"
constexpr std::string_view kFolderTitle = "\xcc\xab\xd9\xc0\xde\x82\xf0\x8aJ\x82\xad";
// "集計結果をﾌｧｲﾙに保存"
constexpr std::string_view kSaveTitle =
    "\x8fW\x8cv\x8c\x8b\x89\xca\x82\xf0\xcc\xa7\xb2\xd9\x82\xc9\x95\xdb\x91\xb6";
// "ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|全てのﾌｧｲﾙ(*.*)|*.*"
constexpr std::string_view kSaveFilter =
    "\xc3\xb7\xbd\xc4\xcc\xa7\xb2\xd9(*.txt)|*.txt|\x91S\x82\xc4\x82\xcc\xcc\xa7\xb2\xd9(*.*)|*.*";
// A name typed without an extension under the "*.txt" row gets ".txt".
constexpr std::string_view kSaveDefaultExt = "txt";
// "集計結果をｴｸｽﾎﾟｰﾄ"
constexpr std::string_view kExportTitle = "\x8fW\x8cv\x8c\x8b\x89\xca\x82\xf0\xb4\xb8\xbd\xce\xdf\xb0\xc4";


using ui::U;

// A date of the range boxes as the command's --since and --until take it.
[[nodiscard]] std::optional<RealDate> RangeDate(const QDate& date, RangeEnd end) {
  return ParseRangeDate(date.toString(QStringLiteral("yyyy-MM-dd")).toStdString(), end);
}

}  // namespace

void TForm1::CreateComponents() {
  SetCaption(ui::FromShiftJis(kCaption));
  SetBounds(220, 112, 477, 337);
  setFont(ui::MakeFont(kFormFont, kFontPixels));

  MainMenu1 = new ui::MainMenu(this);
  F1 = new ui::MenuItem(this, kFileMenu);
  KO1 = new ui::MenuItem(this, kOpenLog);
  KO1->SetOnClick(*this, &TForm1::KO1Click);
  KO1->setShortcut(QKeySequence::Open);
  KD1 = new ui::MenuItem(this, kOpenFolder);
  KD1->SetOnClick(*this, &TForm1::KD1Click);
  KD1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  KR1 = new ui::MenuItem(this, kRecentLogs);
  KR1->MakeSubmenu();
  KR1->setEnabled(false);
  KS1 = new ui::MenuItem(this, kSaveReport);
  KS1->SetOnClick(*this, &TForm1::KS1Click);
  KS1->setShortcut(QKeySequence::Save);
  KE1 = new ui::MenuItem(this, kExport);
  KE1->SetOnClick(*this, &TForm1::KE1Click);
  KE1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  KE1->setEnabled(false);  // until a report is shown
  N1 = new ui::MenuItem(this, kSeparator);
  KX1 = new ui::MenuItem(this, kExit);
  KX1->SetOnClick(*this, &TForm1::KX1Click);
  KX1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  F1->Add(KO1);
  F1->Add(KD1);
  F1->Add(KR1);
  F1->Add(KS1);
  F1->Add(KE1);
  F1->Add(N1);
  F1->Add(KX1);
  // The keys work wherever the focus is in the window, the menu closed.
  addActions({KO1, KD1, KS1, KE1, KX1});

  H1 = new ui::MenuItem(this, kHelpMenu);
  KC1 = new ui::MenuItem(this, kContents);
  KC1->setEnabled(false);
  KK1 = new ui::MenuItem(this, kKeywordSearch);
  KK1->setEnabled(false);
  N3 = new ui::MenuItem(this, kSeparator);
  KA1 = new ui::MenuItem(this, kVersionInfo);
  KA1->SetOnClick(*this, &TForm1::KA1Click);
  H1->Add(KC1);
  H1->Add(KK1);
  H1->Add(N3);
  H1->Add(KA1);

  // "表示(&V)", "重複を1回と数える(&U)"
  V1 = new ui::MenuItem(this, "\x95\x5c\x8e\xa6(&V)");
  KU1 = new ui::MenuItem(this, "\x8f\x64\x95\xa1\x82\xf0\x31\x89\xf1\x82\xc6\x90\x94\x82\xa6\x82\xe9(&U)");
  KU1->setCheckable(true);
  KU1->SetOnClick(*this, &TForm1::KU1Click);
  V1->Add(KU1);
  // "仮名で表示(&P)": the views, copies and exports show pseudonyms.
  KP1 = new ui::MenuItem(this, "\x89\xbc\x96\xbc\x82\xc5\x95\x5c\x8e\xa6(&P)");
  KP1->setCheckable(true);
  KP1->SetOnClick(*this, &TForm1::KP1Click);
  V1->Add(KP1);

  MainMenu1->Add(F1);
  MainMenu1->Add(V1);
  MainMenu1->Add(H1);
  SetMainMenu(MainMenu1);

  OpenDialog1 = new ui::OpenDialog(*this);
  OpenDialog1->SetTitle(kOpenTitle);
  OpenDialog1->SetFilter(kOpenFilter);
  OpenDialog1->SetSeveral(true);
  // The logs and archives together (the last row), until a row is chosen.
  OpenDialog1->SetFilterIndex(OpenDialog1->Filters().size() - 1);

  FolderDialog1 = new ui::FolderDialog(*this);
  FolderDialog1->SetTitle(kFolderTitle);

  SaveDialog1 = new ui::SaveDialog(*this);
  SaveDialog1->SetTitle(kSaveTitle);
  SaveDialog1->SetFilter(kSaveFilter);
  SaveDialog1->SetDefaultExt(kSaveDefaultExt);

  // The format follows the row or the extension typed (ChooseExport).
  ExportDialog1 = new ui::SaveDialog(*this);
  ExportDialog1->SetTitle(kExportTitle);
  ExportDialog1->SetFilter(ExportFilter());

  // Read-only, both scroll bars, no word wrap, its own font.
  Memo1 = new ui::TextView(this);
  Memo1->setFont(ui::MakeFont(kViewFont, kFontPixels));
  Memo1->SetTextColor(Qt::black);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Above the views: the period shown, and a range to read.
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(2, 2, 2, 0);
  Period1 = new QComboBox(client);
  Period1->setToolTip(U("表示する期間: 全期間か年"));
  Month1 = new QComboBox(client);
  Month1->setToolTip(U("その年の全体か月"));
  Month1->setPlaceholderText(U("月"));  // until a year is chosen
  for (QComboBox* box : {Period1, Month1}) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setEnabled(false);
  }
  Since1 = new ui::DateBox(client);
  Until1 = new ui::DateBox(client);
  for (QDateEdit* edit : {Since1, Until1}) {
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setDateRange(QDate(1970, 1, 1), QDate(2069, 12, 31));
    edit->setCalendarPopup(true);
  }
  Since1->setDate(QDate(1970, 1, 1));
  Until1->setDate(QDate(2069, 12, 31));
  ReadRange1 = new QPushButton(U("範囲を読む"), client);
  ReadRange1->setToolTip(U("この日付からこの日付までの発言だけを読み直します"));
  ReadRange1->setEnabled(false);
  bar->addWidget(Period1);
  bar->addWidget(Month1);
  bar->addWidget(Since1);
  bar->addWidget(new QLabel(U("〜"), client));
  bar->addWidget(Until1);
  bar->addWidget(ReadRange1);
  bar->addStretch(1);
  column->addLayout(bar);

  // The views of the result, one tab each; the document mode gives the
  // pages no frame, so the report keeps the width it was designed for.
  Tabs1 = new QTabWidget(client);
  Tabs1->setDocumentMode(true);
  Ranking1 = new ResultTable(Tabs1);
  Topics1 = new ResultTable(Tabs1);
  Activity1 = new ResultTable(Tabs1);
  // A person's tables scroll: they never make the window taller.
  auto* personArea = new QScrollArea(Tabs1);
  personArea->setWidgetResizable(true);
  personArea->setFrameShape(QFrame::NoFrame);
  Person1 = new PersonView(personArea);
  personArea->setWidget(Person1);
  Memo1->setParent(Tabs1);
  History1 = new HistoryView(Tabs1);
  // The words beside the faces, each table as wide as half the page.
  auto* wordsPage = new QSplitter(Qt::Horizontal, Tabs1);
  Words1 = new ResultTable(wordsPage);
  Words1->Filter1->setPlaceholderText(U("絞り込み (言葉の一部)"));
  Faces1 = new ResultTable(wordsPage);
  wordsPage->setChildrenCollapsible(false);
  Messages1 = new MessagesView(Tabs1);
  Messages1->Reader1->setFont(ui::MakeFont(kViewFont, kFontPixels));
  // Each view of the result, in the order of the tabs.
  AddView(std::make_unique<TablePane>(*Ranking1, &UsersTable), U("順位表"));
  AddView(std::make_unique<ReportPane>(
              *Memo1, [this](const MessageRecord& m) { Owner().Guard([this, &m] { OpenMessage(m); }); }),
          U("レポート"));
  AddView(std::make_unique<PersonPane>(*Person1, *personArea), U("人物"));
  AddView(std::make_unique<TablePane>(*Topics1, &TopicsTable), U("話題"));
  AddView(std::make_unique<ActivityPane>(*Activity1), U("参加"));
  AddView(std::make_unique<HistoryPane>(*History1), U("推移"));
  AddView(std::make_unique<WordsPane>(*Words1, *Faces1, *wordsPage), U("言葉"));
  AddView(std::make_unique<MessagesPane>(*Messages1), U("発言"));
  // The ranking first: the table a new user reads the result in.
  Tabs1->setCurrentWidget(Ranking1);
  column->addWidget(Tabs1, 1);
  SetClient(client);
  Ranking1->View1->setFocus();
  Ranking1->OnOpen = [this](int row) { Owner().Guard([this, row] { OpenPerson(row); }); };
  Topics1->OnOpen = [this](int row) { Owner().Guard([this, row] { ReadTopic(row); }); };
  Words1->OnOpen = [this](int row) { Owner().Guard([this, row] { ReadWord(*Words1, row); }); };
  Person1->Words1->OnOpen = [this](int row) { Owner().Guard([this, row] { ReadWord(*Person1->Words1, row); }); };
  connect(Person1->Read1, &QPushButton::clicked, this, [this] { Owner().Guard([this] { ReadPerson(); }); });
  connect(Person1->OpenLongest1, &QPushButton::clicked, this, [this] { Owner().Guard([this] { OpenLongest(); }); });
  connect(Period1, &QComboBox::activated, this, [this](int row) { Owner().Guard([this, row] { YearChosen(row); }); });
  connect(Month1, &QComboBox::activated, this, [this](int row) { Owner().Guard([this, row] { MonthChosen(row); }); });
  connect(ReadRange1, &QPushButton::clicked, this, [this] {
    Owner().Guard([this] {
      ReadRange(DateRange{RangeDate(Since1->date(), RangeEnd::kStart), RangeDate(Until1->date(), RangeEnd::kEnd)});
    });
  });
  // Wide enough for the report's lines whole at the view's own font, and
  // for every column of a large archive's ranking, whatever font stands in:
  // the designed width alone cuts both.
  WidenToInner(std::max(Memo1->WidthFor(kReportColumns), Ranking1->WidthFor(WidestUsersTable())));
  // And tall enough for a page of the ranking and a person's tables.
  HeightenToScreen();

  ZoomIn1 = new QAction(this);
  // Ctrl++ zooms in also where "+" is Shift with "=", as on a US keyboard.
  ZoomIn1->setShortcuts({QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  connect(ZoomIn1, &QAction::triggered, Memo1, [this] { Memo1->ZoomBy(1); });
  ZoomOut1 = new QAction(this);
  ZoomOut1->setShortcut(QKeySequence::ZoomOut);
  connect(ZoomOut1, &QAction::triggered, Memo1, [this] { Memo1->ZoomBy(-1); });
  ZoomReset1 = new QAction(this);
  ZoomReset1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  connect(ZoomReset1, &QAction::triggered, Memo1, [this] { Memo1->SetZoom(0); });
  addActions({ZoomIn1, ZoomOut1, ZoomReset1});
  // Ctrl+F: the search of 発言, from any tab.
  Find1 = new QAction(U("検索"), this);
  Find1->setShortcut(QKeySequence::Find);
  connect(Find1, &QAction::triggered, this, [this] {
    Tabs1->setCurrentWidget(Messages1);
    Messages1->Search1->setFocus(Qt::ShortcutFocusReason);
    Messages1->Search1->selectAll();
  });
  addAction(Find1);

  // Below the view: what the reading found.
  StatusBar1 = new QStatusBar(this);
  StatusText1 = new QLabel(StatusBar1);
  StatusText1->setTextFormat(Qt::PlainText);
  // A long line is cut at the window's edge; it never widens the window.
  StatusText1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  NearMiss1 = new QToolButton(StatusBar1);
  NearMiss1->setAutoRaise(true);
  NearMiss1->hide();
  connect(NearMiss1, &QToolButton::clicked, this,
          [this] { Owner().Guard([this] { ShowNearMisses(); }); });
  StatusBar1->addWidget(StatusText1, 1);
  StatusBar1->addPermanentWidget(NearMiss1);
  setStatusBar(StatusBar1);
  // What a search found, or why it could not run, first in the status line.
  Messages1->OnSaid = [this](const QString& said) {
    searchSaid_ = said;
    ShowStatus();
  };
}

}  // namespace zunkaro
