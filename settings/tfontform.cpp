/*
 * Builds the font and colour dialog and keeps three things in step: the values in settings_, the
 * controls, and the sample viewer. User input passes through the handlers into one of five
 * setters, which store the value, update the control that shows it, if there is one, and pass it
 * to FontViewer. Setters that move a control raise syncing_ meanwhile, so the resulting signals
 * are not taken for user input. Edit must run the setters before exec, because showing the dialog
 * takes the snapshot that Reset returns to. The caller's viewer is written only after OK.
 */
#include "settings/tfontform.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <utility>
#include <vector>

#include "viewer/pageviewer.h"
#include "platform/qt/accessible_names.h"
#include "platform/qt/event_errors.h"
#include "platform/qt/qt_platform.h"
#include "platform/services.h"
#include "settings/tcolorgrid.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::settings {

using platform::qt::Guarded;
namespace {

using platform::qt::FromQString;
using platform::qt::ToQString;

QString Text(int n) { return ToQString(shell::LoadText(n)); }

// The faces pages are written for. The desktop serves them through metric twins (Liberation
// Serif for Times New Roman and so on), so they are not among its families by these names; yet
// the viewers start with Times New Roman, and leaving it out would turn OK into a change of font.
constexpr const char* kClassicFaces[] = {"Times New Roman", "Arial", "Courier New"};

}  // namespace

// The screen's font families that the system's Windows-1252 texts can carry unchanged, and the
// classic faces the desktop substitutes with a face of their own rather than its general
// fallback.
std::vector<std::string> TFontForm::ScreenFonts() {
    std::vector<std::string> names;
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        std::string name = FromQString(family);
        // The round trip is the test: a name with a character the encoding lacks comes back
        // different and is left out.
        if (ToQString(name) == family) names.push_back(std::move(name));
    }
    // Asking for a family that should not exist reveals the face the desktop gives for unknown
    // names.
    const QString fallback = QFontInfo(QFont(QStringLiteral("Pagivox No Such Face"))).family();
    for (const char* face : kClassicFaces) {
        const QString served = QFontInfo(QFont(QString::fromLatin1(face))).family();
        // If Arial is served by Liberation Sans and unknown names by DejaVu Sans, Arial is
        // offered. If both get the same face, a real substitute cannot be told from a miss, and
        // Arial is left out.
        if (served != fallback && families.contains(served)) names.emplace_back(face);
    }
    return names;
}

namespace {

// The face of the three small colour-choice buttons: four colour patches.
QIcon ColorChoiceIcon() {
    // A new pixmap has undefined content, but the four 6 by 6 patches cover all of its 12 by 12
    // pixels, so it needs no clearing.
    QPixmap pixmap(12, 12);
    {
        // The inner block ends the painter before the pixmap is handed to the icon.
        QPainter painter(&pixmap);
        painter.fillRect(0, 0, 6, 6, Qt::red);
        painter.fillRect(6, 0, 6, 6, Qt::yellow);
        painter.fillRect(0, 6, 6, 6, Qt::blue);
        painter.fillRect(6, 6, 6, 6, Qt::green);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, 11, 11);
    }
    return QIcon(pixmap);
}

QLabel* MakeLabel(QWidget* parent, const char* name, int text, int left, int top) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Keeps a translated text from being taken for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(Text(text));
    // There is no layout to size the label, so it takes the size its text needs in the current
    // language.
    label->adjustSize();
    label->move(left, top);
    return label;
}

QToolButton* MakeColorButton(QWidget* parent, const char* name, int left, int top) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(ColorChoiceIcon());
    button->setGeometry(left, top, 22, 17);
    return button;
}

}  // namespace

TFontForm::TFontForm(int colorDepth, QWidget* parent) : TFontForm(colorDepth, ScreenFonts(), parent) {}

TFontForm::TFontForm(int colorDepth, const std::vector<std::string>& screenFonts, QWidget* parent)
    : QDialog(parent), settings_(screenFonts) {
    // settings_ must already hold the fonts, since FormCreate fills FontListBox from its entries.
    FormCreate(colorDepth);
}

// The controls are children of the dialog, so Qt deletes them with it.
TFontForm::~TFontForm() = default;

void TFontForm::FormCreate(int colorDepth) {
    setObjectName("FontForm");
    // A dialog border and a system menu only: no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(387, 337);
    setWindowTitle(Text(kTextFontDialogCaption));

    // No tab order is set, so Tab follows the order in which the controls are created; moving a
    // block here changes it.
    FontViewer = new htmlengine::TPageViewer(this);
    FontViewer->setObjectName("FontViewer");
    FontViewer->setGeometry(7, 13, 202, 184);
    FontViewer->SetBorderStyle(htmlengine::TBorderStyle::bsSingle);
    FontViewer->SetHistoryMaxCount(0);
    FontViewer->SetViewImages(false);
    FontViewer->SetDefFontName("Times New Roman");

    Label1 = MakeLabel(this, "Label1", 200, 246, 7);
    FC = MakeColorButton(this, "FC", 221, 7);
    FontColorGrid = new TColorGrid(this);
    FontColorGrid->setObjectName("FontColorGrid");
    FontColorGrid->setGeometry(221, 25, 160, 38);

    Label2 = MakeLabel(this, "Label2", 201, 246, 81);
    LC = MakeColorButton(this, "LC", 221, 80);
    HotSpotColorGrid = new TColorGrid(this);
    HotSpotColorGrid->setObjectName("HotSpotColorGrid");
    HotSpotColorGrid->setGeometry(221, 98, 160, 38);

    Label3 = MakeLabel(this, "Label3", 202, 316, 152);
    FontSizeEdit = new QSpinBox(this);
    FontSizeEdit->setObjectName("FontSizeEdit");
    FontSizeEdit->setGeometry(316, 169, 65, 26);
    FontSizeEdit->setRange(kMinFontSize, kMaxFontSize);
    // Nothing is connected yet, so this starting value does not reach ListBoxClicks.
    FontSizeEdit->setValue(12);

    Label4 = MakeLabel(this, "Label4", 203, 7, 200);
    FontListBox = new QListWidget(this);
    FontListBox->setObjectName("FontListBox");
    FontListBox->setGeometry(7, 219, 143, 115);
    // The entries come sorted from the rules, index for index with their selection.
    for (const std::string& name : settings_.FontEntries()) FontListBox->addItem(ToQString(name));

    Label5 = MakeLabel(this, "Label5", 204, 183, 200);
    BC = MakeColorButton(this, "BC", 157, 200);
    BackListBox = new QListWidget(this);
    BackListBox->setObjectName("BackListBox");
    BackListBox->setGeometry(157, 219, 143, 115);
    BackListBox->setToolTip(Text(kTextBackColorHidden));

    OKButton = new QPushButton(Text(kTextOk), this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(312, 241, 69, 25);
    OKButton->setDefault(true);
    ResetButton = new QPushButton(Text(kTextReset), this);
    ResetButton->setObjectName("ResetButton");
    ResetButton->setGeometry(312, 274, 69, 25);
    // A push button in a dialog otherwise becomes the default while it has the focus. With this
    // off, Enter still means OK; Space presses the focused button.
    ResetButton->setAutoDefault(false);
    Cancel = new QPushButton(Text(kTextCancel), this);
    Cancel->setObjectName("Cancel");
    Cancel->setGeometry(312, 307, 69, 25);
    Cancel->setAutoDefault(false);

    // Free colour choice only on displays with more than 256 colours; the labels then take the
    // buttons' place.
    if (!OffersColorChoice(colorDepth)) {
        // The buttons are hidden, not left out, so the connections and names below need no null
        // checks. Each label moves to its button's left edge, Label1 from 246 to 221, and keeps
        // its height.
        FC->hide();
        LC->hide();
        BC->hide();
        Label1->move(221, Label1->y());
        Label2->move(221, Label2->y());
        Label5->move(157, Label5->y());
    }

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ResetButton, &QPushButton::clicked, this, [this] { Guarded([&] { ResetButtonClick(); }); });
    FontColorGrid->OnChange = [this](TColorGrid*) { FontColorGridChange(); };
    HotSpotColorGrid->OnChange = [this](TColorGrid*) { HotSpotColorGridChange(); };
    // One handler serves all three buttons and learns from the captured pointer which was clicked.
    // The pointer is captured by value because the loop variable is gone by then.
    for (QToolButton* button : {FC, LC, BC})
        connect(button, &QToolButton::clicked, this, [this, button] { Guarded([&] { FCClick(button); }); });
    // A change of the current row covers clicks and the arrow keys; a click on the entry that is
    // already current still counts, since the sample may show a name the list lacks.
    for (QListWidget* list : {FontListBox, BackListBox}) {
        // A click on another entry raises both signals, so the setter runs twice with the same
        // value.
        connect(list, &QListWidget::currentRowChanged, this, [this, list] { Guarded([&] { ListBoxClicks(list); }); });
        connect(list, &QListWidget::itemClicked, this, [this, list] { Guarded([&] { ListBoxClicks(list); }); });
    }
    connect(FontSizeEdit, &QSpinBox::valueChanged, this, [this] { Guarded([&] { ListBoxClicks(FontSizeEdit); }); });

    // Each box is named by the label above it, the colour buttons and grids too.
    const std::pair<QLabel*, std::vector<QWidget*>> named[] = {
        {Label1, {FC, FontColorGrid}}, {Label2, {LC, HotSpotColorGrid}}, {Label3, {FontSizeEdit}},
        {Label4, {FontListBox}},       {Label5, {BC, BackListBox}},
    };
    for (const auto& [label, controls] : named) {
        // The last control in each list becomes the buddy, so the order in the table counts: it
        // must be the grid or list, which stays visible when the colour button is hidden.
        label->setBuddy(controls.back());
        for (QWidget* w : controls) platform::qt::SetAccessibleName(w, label->text());
    }
    BackListBox->setAccessibleDescription(Text(kTextBackColorHidden));
    platform::qt::SetAccessibleName(FontViewer, Text(kTextFontDialogCaption));

    FontViewer->LoadFromBuffer(SamplePage(shell::LoadText(kTextLanguageName)));
    // The controls show the starting state of the rules until the setters run.
    ShowFontSelection();
    // This also fills BackListBox, which has had no entries until now.
    ShowBackSelection();
}

bool TFontForm::Edit(htmlengine::TPageViewer& viewer, int colorDepth, QWidget* parent) {
    TFontForm form(colorDepth, parent);
    form.SetFontName(viewer.DefFontName());
    form.SetFontColor(viewer.DefFontColor());
    form.SetFontSize(viewer.DefFontSize());
    form.SetHotSpotColor(viewer.DefHotSpotColor());
    form.SetBackground(viewer.DefBackground());
    // Closing the window or pressing Escape counts as a rejection too and leaves the viewer
    // untouched.
    if (form.exec() != QDialog::Accepted) return false;
    // The values are read from settings_, not from the controls, so a font name the list lacks is
    // returned as it was given.
    viewer.SetDefFontName(form.FontName());
    viewer.SetDefFontColor(form.FontColor());
    viewer.SetDefFontSize(form.FontSize());
    viewer.SetDefHotSpotColor(form.HotSpotColor());
    viewer.SetDefBackground(form.Background());
    return true;
}

// --- setters ----------------------------------------------------------------------------------

void TFontForm::SetFontName(const std::string& Name) {
    settings_.SetFontName(Name);
    // Must follow the store above, as the row to select is worked out from the new name.
    ShowFontSelection();
    FontViewer->SetDefFontName(settings_.SampleFontName());
}

void TFontForm::SetFontSize(int Size) {
    settings_.SetFontSize(Size);
    syncing_ = true;
    // Reads the size back because the rules limit it: a request for 30 is shown, and passed to the
    // sample, as 24.
    FontSizeEdit->setValue(settings_.FontSize());
    syncing_ = false;
    FontViewer->SetDefFontSize(settings_.FontSize());
}

void TFontForm::SetFontColor(platform::TColor Color) {
    // The colour grid keeps no selection, so there is no control to update and no need for
    // syncing_.
    settings_.SetFontColor(Color);
    FontViewer->SetDefFontColor(Color);
}

void TFontForm::SetHotSpotColor(platform::TColor Color) {
    settings_.SetHotSpotColor(Color);
    FontViewer->SetDefHotSpotColor(Color);
}

void TFontForm::SetBackground(platform::TColor Color) {
    settings_.SetBackground(Color);
    // The new colour may have added an entry, so the list is brought up to date after the store.
    ShowBackSelection();
    FontViewer->SetDefBackground(Color);
}

void TFontForm::ShowFontSelection() {
    // Selecting a row raises currentRowChanged. Without the flag, a name missing from the list
    // would be overwritten by the text of the entry selected in its place.
    syncing_ = true;
    FontListBox->setCurrentRow(settings_.FontIndex());
    // A row of -1 leaves no current item, hence the check.
    if (QListWidgetItem* item = FontListBox->currentItem()) FontListBox->scrollToItem(item);
    // The flag is cleared, not restored to its earlier value, so these blocks must not be nested:
    // an inner one would end the outer one's protection early.
    syncing_ = false;
}

void TFontForm::ShowBackSelection() {
    syncing_ = true;
    const auto& entries = settings_.BackEntries();
    // Adds only the entries the list does not have yet: all of them on the first call, later just
    // the new tail. With 16 rows and 17 entries, only index 16 is added. This holds as long as
    // entries are appended and never reordered or removed.
    for (int i = BackListBox->count(); i < static_cast<int>(entries.size()); ++i)
        BackListBox->addItem(ToQString(entries[static_cast<std::size_t>(i)]));
    BackListBox->setCurrentRow(settings_.BackIndex());
    if (QListWidgetItem* item = BackListBox->currentItem()) BackListBox->scrollToItem(item);
    syncing_ = false;
}

// --- handlers ---------------------------------------------------------------------------------

void TFontForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Taking the snapshot again then would make Reset return to the edited values.
    if (!event->spontaneous()) FormShow();
}

void TFontForm::FormShow() { settings_.TakeSaved(); }

void TFontForm::ResetButtonClick() {
    // A copy, because the setters below change settings_ while the values are still being read.
    const TFontValues saved = settings_.Saved();
    // Going through the setters brings the controls and the sample back along with the values.
    SetFontName(saved.FontName);
    SetFontSize(saved.FontSize);
    SetFontColor(saved.FontColor);
    SetHotSpotColor(saved.HotSpotColor);
    SetBackground(saved.Background);
}

void TFontForm::FontColorGridChange() { SetFontColor(FontColorGrid->Color()); }

void TFontForm::HotSpotColorGridChange() { SetHotSpotColor(HotSpotColorGrid->Color()); }

void TFontForm::ListBoxClicks(QObject* Sender) {
    // Signals raised by the setters' own changes to the controls end here.
    if (syncing_) return;
    if (Sender == FontListBox) {
        if (QListWidgetItem* item = FontListBox->currentItem()) SetFontName(FromQString(item->text()));
    } else if (Sender == BackListBox) {
        // The row's text is the only carrier of the colour, so each entry must be in a form that
        // StringToColor can read back.
        if (QListWidgetItem* item = BackListBox->currentItem())
            SetBackground(platform::StringToColor(FromQString(item->text())));
    } else if (Sender == FontSizeEdit) {
        SetFontSize(FontSizeEdit->value());
    }
}

void TFontForm::FCClick(QObject* Sender) {
    // The choices below treat whatever is not FC or LC as the background button, so other senders
    // must be turned away first.
    if (Sender != FC && Sender != LC && Sender != BC) return;
    // The colour dialog opens on the value the button changes.
    platform::TColor color = Sender == FC ? FontColor() : Sender == LC ? HotSpotColor() : Background();
    // When the choice is not confirmed, no setter runs and the dialog keeps its value.
    if (!platform::services().ChooseColor(color)) return;
    if (Sender == FC)
        SetFontColor(color);
    else if (Sender == LC)
        SetHotSpotColor(color);
    else
        SetBackground(color);
}

}  // namespace pagivox::settings
