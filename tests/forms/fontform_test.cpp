// The font and colour dialog driven as a user would (offscreen): the values a page window hands
// over, the grids, lists, size box and colour buttons, Reset, OK and Cancel through Edit, the
// colour buttons at a low colour depth, the texts of both languages and the sample redrawn at
// every change. Recording services answer the colour dialog.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "htmlengine/dump.h"
#include "viewer/pageviewer.h"
#include "platform/qt/qt_platform.h"
#include "support/recording_services.h"
#include "settings/tcolorgrid.h"
#include "settings/tfontform.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

using pagivox::settings::TColorGrid;
using pagivox::settings::TFontForm;
using pagivox::settings::TFontValues;
using platform::TColor;

namespace {

// A fixed list keeps the tests independent of the fonts installed on the machine. It leaves out
// "System" on purpose, because the form has to add that entry by itself.
const std::vector<std::string> kFonts = {"Arial", "Courier New", "Liberation Serif", "Times New Roman"};

std::string S(const QString& q) { return platform::qt::FromQString(q); }

// Looks a child up by its object name, at any depth below the form. A function that returns a
// value cannot use ASSERT, so a missing child is recorded as a failure with its name and null
// still goes back to the caller.
template <typename T>
T* Find(QWidget& form, const char* name) {
    T* w = form.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

std::string Current(QListWidget* list) { return list->currentItem() ? S(list->currentItem()->text()) : "<none>"; }

// The braces fill the fields by position: name, text colour, size, link colour, background. Three
// of the five are colours, so swapping two of them would still compile and only show up as wrong
// values.
TFontValues ValuesOf(const TFontForm& f) {
    return {f.FontName(), f.FontColor(), f.FontSize(), f.HotSpotColor(), f.Background()};
}

// Reads a viewer's defaults in the same field order as ValuesOf, so the form, its sample and the
// edited viewer can all be compared with one ==.
TFontValues DefaultsOf(const htmlengine::TPageViewer& v) {
    return {v.DefFontName(), v.DefFontColor(), v.DefFontSize(), v.DefHotSpotColor(), v.DefBackground()};
}

// Hands the values over as a page window does.
void HandOver(TFontForm& f, const TFontValues& v) {
    f.SetFontName(v.FontName);
    f.SetFontColor(v.FontColor);
    f.SetFontSize(v.FontSize);
    f.SetHotSpotColor(v.HotSpotColor);
    f.SetBackground(v.Background);
}

// Cells count row by row, eight to a row: index 10 is 1 * 8 + 2, the third cell of the second row.
// The click goes to the middle of the cell as a real mouse event, so the grid's own hit testing
// takes part.
void ClickCell(TColorGrid* grid, int index) {
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(index).center());
}

// The ASSERT leaves only this helper. After a missing or doubled entry the calling test goes on
// without the click.
void ClickEntry(QListWidget* list, const std::string& text) {
    const auto items = list->findItems(platform::qt::ToQString(text), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text;
    // The item's rectangle is in viewport coordinates and lies outside the viewport while the
    // entry is scrolled away, so the list must scroll before the position is taken. The click also
    // goes to the viewport, which is where an item view receives its mouse events.
    list->scrollToItem(items[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
}

// Pixels of exactly this colour in a picture of the widget.
int PixelsOf(QWidget* w, TColor color) {
    // RGB32 reads back with an alpha of 255, as QColor::rgb() does, so whole pixel values can be
    // compared. Blended pixels at the edges of smoothed letters differ from the wanted colour and
    // are not counted.
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = platform::qt::ToQColor(color).rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == wanted) ++n;
    return n;
}

// The language is state shared by the whole process. Setting it to English before and after each
// test keeps a test that switches to Spanish from changing the texts another one sees.
class FontFormTest : public ::testing::Test {
protected:
    void SetUp() override { pagivox::shell::SetLanguage(pagivox::shell::Language::English); }
    void TearDown() override { pagivox::shell::SetLanguage(pagivox::shell::Language::English); }

    // Runs Edit on the viewer; `act` works the dialog while it is shown modally.
    bool RunEdit(htmlengine::TPageViewer& viewer, std::function<void(TFontForm&)> act, int depth = 24) {
        bool acted = false;
        // Edit blocks until the dialog ends, so the action is queued first and runs from the
        // dialog's own event loop. The captures by reference hold because this function is still
        // waiting in Edit at that time. `act` has to end the dialog itself, by OK, Cancel or
        // Escape, since nothing else here closes it.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TFontForm*>(QApplication::activeModalWidget());
            if (!form) return;
            acted = true;
            act(*form);
        });
        const bool ok = TFontForm::Edit(viewer, depth, nullptr);
        // Without this check a false from Edit could mean either a cancelled dialog or one that
        // was not up when the action ran.
        EXPECT_TRUE(acted) << "the dialog was not shown modally";
        return ok;
    }

    // Must be declared before `scoped`, which is built on it: members are destroyed in reverse
    // order, so the scope ends while the services still exist.
    platform::RecordingServices services;
    platform::ScopedServices scoped{services};
    // The background is a colour without an entry of its own in the list, so handing these values
    // over also covers the hex entry.
    const TFontValues handed{"Times New Roman", platform::clNavy, 13, platform::clRed, 0x00336699};
};

TEST_F(FontFormTest, ValuesHandedOverShowInTheControlsAndTheSample) {
    TFontForm form(24, kFonts);
    HandOver(form, handed);

    EXPECT_EQ(Current(Find<QListWidget>(form, "FontListBox")), "Times New Roman");
    EXPECT_EQ(Find<QSpinBox>(form, "FontSizeEdit")->value(), 13);
    auto* back = Find<QListWidget>(form, "BackListBox");
    // A background outside the list: one entry in its text form, appended and selected.
    ASSERT_EQ(back->count(), 20);
    // Index 19 is the last of 20 entries, so the list has 19 fixed ones and the handed colour
    // comes after them.
    EXPECT_EQ(S(back->item(19)->text()), "$00336699");
    EXPECT_EQ(Current(back), "$00336699");
    EXPECT_EQ(ValuesOf(form), handed);
    EXPECT_EQ(DefaultsOf(*form.SampleViewer()), handed);
}

TEST_F(FontFormTest, FontTheSystemLacksSelectsSystemButTheSampleKeepsTheName) {
    TFontForm form(24, kFonts);
    form.SetFontName("No Such Face");
    EXPECT_EQ(Current(Find<QListWidget>(form, "FontListBox")), "System");
    // The getter answers with the entry selected in the list, not with the name handed over, so
    // here the form and its sample differ on purpose.
    EXPECT_EQ(form.FontName(), "System");
    EXPECT_EQ(form.SampleViewer()->DefFontName(), "No Such Face");
}

// The expected order ignores letter case: a plain byte sort would put "alpha" after "Zeta".
// "System" is not among the fonts passed in, yet it must appear at its sorted place.
TEST_F(FontFormTest, FontListIsSortedAndOffersSystem) {
    TFontForm form(24, {"Zeta", "alpha", "Beta"});
    auto* fonts = Find<QListWidget>(form, "FontListBox");
    std::vector<std::string> shown;
    for (int i = 0; i < fonts->count(); ++i) shown.push_back(S(fonts->item(i)->text()));
    EXPECT_EQ(shown, (std::vector<std::string>{"alpha", "Beta", "System", "Zeta"}));
}

TEST_F(FontFormTest, ScreenFontsOfferTheClassicFacesThroughTheirTwins) {
    // fonts-liberation2 serves these three names here.
    const auto fonts = TFontForm::ScreenFonts();
    for (const char* face : {"Times New Roman", "Arial", "Courier New"})
        EXPECT_NE(std::find(fonts.begin(), fonts.end(), face), fonts.end()) << face;
}

TEST_F(FontFormTest, EveryControlChangesItsValue) {
    TFontForm form(24, kFonts);
    HandOver(form, handed);
    form.show();

    ClickCell(Find<TColorGrid>(form, "FontColorGrid"), 10);    // second row, third: lime
    ClickCell(Find<TColorGrid>(form, "HotSpotColorGrid"), 5);  // first row, sixth: purple
    ClickEntry(Find<QListWidget>(form, "FontListBox"), "Courier New");
    Find<QSpinBox>(form, "FontSizeEdit")->setValue(20);
    ClickEntry(Find<QListWidget>(form, "BackListBox"), "clYellow");

    // Each of the five values differs from the one in `handed`, so a control that is not connected
    // leaves its old value behind and fails the comparison.
    const TFontValues changed{"Courier New", platform::clLime, 20, platform::clPurple, platform::clYellow};
    EXPECT_EQ(ValuesOf(form), changed);
    EXPECT_EQ(DefaultsOf(*form.SampleViewer()), changed);
}

TEST_F(FontFormTest, ColourButtonsOpenTheColourDialogOnTheirValue) {
    TFontForm form(24, kFonts);
    HandOver(form, handed);
    // The answers are used up in order, one for each click below: FC gets the first, LC the
    // cancel, and BC the last two.
    services.colorAnswers = {TColor{0x00112233}, std::nullopt, TColor{platform::clWhite}, TColor{0x00445566}};

    QTest::mouseClick(Find<QToolButton>(form, "FC"), Qt::LeftButton);
    QTest::mouseClick(Find<QToolButton>(form, "LC"), Qt::LeftButton);  // cancelled: nothing changes
    QTest::mouseClick(Find<QToolButton>(form, "BC"), Qt::LeftButton);
    QTest::mouseClick(Find<QToolButton>(form, "BC"), Qt::LeftButton);

    // Each request carries the colour its button stood for at that moment. The fourth is white and
    // not 0x00336699, because the third answer had already changed the background.
    EXPECT_EQ(services.colorRequests,
              (std::vector<TColor>{platform::clNavy, platform::clRed, 0x00336699, platform::clWhite}));
    EXPECT_EQ(form.FontColor(), 0x00112233);
    EXPECT_EQ(form.HotSpotColor(), platform::clRed);
    EXPECT_EQ(form.Background(), 0x00445566);
    auto* back = Find<QListWidget>(form, "BackListBox");
    // Both colours without an identifier stay listed for the dialog's life.
    ASSERT_EQ(back->count(), 21);
    // The 19 fixed entries are followed by the handed colour at 19 and the last answer at 20.
    // White, picked in between, has its own entry and adds none.
    EXPECT_EQ(S(back->item(19)->text()), "$00336699");
    EXPECT_EQ(S(back->item(20)->text()), "$00445566");
    EXPECT_EQ(form.SampleViewer()->DefBackground(), 0x00445566);
}

TEST_F(FontFormTest, ResetBringsBackTheValuesShown) {
    TFontForm form(24, kFonts);
    HandOver(form, handed);
    form.show();
    services.colorAnswers = {TColor{0x00ABCDEF}};

    ClickCell(Find<TColorGrid>(form, "FontColorGrid"), 15);
    ClickCell(Find<TColorGrid>(form, "HotSpotColorGrid"), 0);
    ClickEntry(Find<QListWidget>(form, "FontListBox"), "Arial");
    Find<QSpinBox>(form, "FontSizeEdit")->setValue(7);
    QTest::mouseClick(Find<QToolButton>(form, "BC"), Qt::LeftButton);
    // Proves that the background really moved away before Reset; otherwise a Reset that does
    // nothing could pass for this value.
    ASSERT_EQ(form.Background(), 0x00ABCDEF);

    QTest::mouseClick(Find<QPushButton>(form, "ResetButton"), Qt::LeftButton);
    EXPECT_EQ(ValuesOf(form), handed);
    EXPECT_EQ(DefaultsOf(*form.SampleViewer()), handed);
    auto* back = Find<QListWidget>(form, "BackListBox");
    EXPECT_EQ(Current(back), "$00336699");
    // 19 fixed entries, the handed colour and 0x00ABCDEF make 21. Selecting the handed colour
    // again must find its existing entry.
    EXPECT_EQ(back->count(), 21);  // the hex entries stay, neither is doubled
    EXPECT_EQ(Current(Find<QListWidget>(form, "FontListBox")), "Times New Roman");
    EXPECT_EQ(Find<QSpinBox>(form, "FontSizeEdit")->value(), 13);
    EXPECT_TRUE(form.isVisible());  // Reset does not close the dialog
}

// Showing the form is what fixes the values Reset returns to. The size goes 13, 18, show, 9, and
// Reset must give 18: neither the first value handed over nor the last one set.
TEST_F(FontFormTest, ValuesSetBeforeShowingAreTheSavedOnes) {
    TFontForm form(24, kFonts);
    HandOver(form, handed);
    form.SetFontSize(18);  // still before showing
    form.show();
    form.SetFontSize(9);
    form.ResetButtonClick();
    EXPECT_EQ(form.FontSize(), 18);
}

TEST_F(FontFormTest, OkAppliesAllFiveToTheViewer) {
    htmlengine::TPageViewer viewer;
    viewer.SetDefFontSize(13);
    services.colorAnswers = {TColor{0x00102030}};
    const bool ok = RunEdit(viewer, [](TFontForm& f) {
        ClickEntry(f.findChild<QListWidget*>("FontListBox"), "Courier New");
        ClickCell(f.findChild<TColorGrid*>("FontColorGrid"), 1);  // maroon
        f.findChild<QSpinBox*>("FontSizeEdit")->setValue(16);
        ClickCell(f.findChild<TColorGrid*>("HotSpotColorGrid"), 2);  // green
        // The background comes from the colour dialog's answer, so OK also has to carry over a
        // colour that has no identifier in the list.
        QTest::mouseClick(f.findChild<QToolButton*>("BC"), Qt::LeftButton);
        // This click ends the modal loop, so it has to be the last step.
        QTest::mouseClick(f.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(DefaultsOf(viewer), (TFontValues{"Courier New", platform::clMaroon, 16, platform::clGreen, 0x00102030}));
}

TEST_F(FontFormTest, OkWithoutChangesKeepsTheViewersValues) {
    htmlengine::TPageViewer viewer;
    // The size box takes 6 to 24 and a QSpinBox clamps what lies outside. A size within that range
    // keeps the comparison independent of the viewer's own default.
    viewer.SetDefFontSize(13);
    const TFontValues before = DefaultsOf(viewer);
    EXPECT_TRUE(RunEdit(viewer, [](TFontForm& f) { f.findChild<QPushButton*>("OKButton")->click(); }));
    EXPECT_EQ(DefaultsOf(viewer), before);
}

TEST_F(FontFormTest, CancelLeavesTheViewerUntouched) {
    htmlengine::TPageViewer viewer;
    viewer.SetDefFontName("Arial");
    viewer.SetDefBackground(0x00445566);
    const TFontValues before = DefaultsOf(viewer);
    // Copied while the dialog is up, to show that the edits had reached the sample. Without it, a
    // dialog that ignored every click would pass as a correct Cancel.
    TFontValues sampleBeforeCancel;
    const bool ok = RunEdit(viewer, [&](TFontForm& f) {
        ClickEntry(f.findChild<QListWidget*>("FontListBox"), "Courier New");
        ClickCell(f.findChild<TColorGrid*>("FontColorGrid"), 9);
        f.findChild<QSpinBox*>("FontSizeEdit")->setValue(22);
        // Cell 14 is 1 * 8 + 6, aqua; cell 9 above is 1 * 8 + 1, red.
        ClickCell(f.findChild<TColorGrid*>("HotSpotColorGrid"), 14);
        ClickEntry(f.findChild<QListWidget*>("BackListBox"), "clWhite");
        sampleBeforeCancel = DefaultsOf(*f.SampleViewer());
        QTest::mouseClick(f.findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(sampleBeforeCancel,
              (TFontValues{"Courier New", platform::clRed, 22, platform::clAqua, platform::clWhite}));
    EXPECT_EQ(DefaultsOf(viewer), before);
}

TEST_F(FontFormTest, EscapeCancels) {
    htmlengine::TPageViewer viewer;
    const TFontValues before = DefaultsOf(viewer);
    EXPECT_FALSE(RunEdit(viewer, [](TFontForm& f) {
        // Makes a change first, so that Escape has something to discard.
        f.SetFontSize(20);
        QTest::keyClick(&f, Qt::Key_Escape);
    }));
    EXPECT_EQ(DefaultsOf(viewer), before);
}

TEST_F(FontFormTest, ColourButtonsOnlyAboveEightBits) {
    struct Case {
        int depth;
        bool buttons;
        // The shift is not the same for all three: Label1 and Label2 move by 25 pixels (221 to
        // 246), Label5 by 26 (157 to 183).
        int label1, label2, label5;  // left edges
    } cases[] = {
        {4, false, 221, 221, 157},
        {8, false, 221, 221, 157},  // 256 colours: the labels take the buttons' place
        {16, true, 246, 246, 183},
        {24, true, 246, 246, 183},
    };
    for (const Case& c : cases) {
        TFontForm form(c.depth, kFonts);
        // A child of a window that is not shown reports isVisible() as false, so without this the
        // two low depths would pass for the wrong reason and the two high ones would fail.
        form.show();
        for (const char* name : {"FC", "LC", "BC"})
            EXPECT_EQ(Find<QToolButton>(form, name)->isVisible(), c.buttons) << c.depth << name;
        EXPECT_EQ(Find<QLabel>(form, "Label1")->x(), c.label1) << c.depth;
        EXPECT_EQ(Find<QLabel>(form, "Label2")->x(), c.label2) << c.depth;
        EXPECT_EQ(Find<QLabel>(form, "Label5")->x(), c.label5) << c.depth;
        // Only the left edges depend on the depth; the heights are the same in all four cases.
        EXPECT_EQ(Find<QLabel>(form, "Label1")->y(), 7);
        EXPECT_EQ(Find<QLabel>(form, "Label2")->y(), 81);
        EXPECT_EQ(Find<QLabel>(form, "Label5")->y(), 200);
    }
}

TEST_F(FontFormTest, TextsOfBothLanguages) {
    struct Case {
        pagivox::shell::Language language;
        // A hex escape takes in every hex digit that follows. "\xAD" ends here because "t" is not
        // one; a letter from a to f in that place would need the string split.
        const char* sampleWord;  // UTF-8, as the document dump gives it
    } cases[] = {{pagivox::shell::Language::English, "Heading"}, {pagivox::shell::Language::Spanish, "T\xC3\xADtulo"}};
    for (const Case& c : cases) {
        // The language is set before the form is built, and each round builds a new form, so this
        // test does not cover switching under an open dialog.
        pagivox::shell::SetLanguage(c.language);
        TFontForm form(24, kFonts);
        // These are text numbers for LoadText. Comparing with it shows that each label gets the
        // right text in either language, but not what the text says; the literals at the end of
        // the test cover some of the wording.
        const std::pair<const char*, int> labels[] = {
            {"Label1", 200}, {"Label2", 201}, {"Label3", 202}, {"Label4", 203}, {"Label5", 204}};
        for (const auto& [name, text] : labels)
            EXPECT_EQ(S(Find<QLabel>(form, name)->text()), pagivox::shell::LoadText(text)) << name;
        const std::pair<const char*, int> buttons[] = {{"ResetButton", 205}, {"OKButton", 206}, {"Cancel", 207}};
        for (const auto& [name, text] : buttons)
            EXPECT_EQ(S(Find<QPushButton>(form, name)->text()), pagivox::shell::LoadText(text)) << name;
        EXPECT_EQ(S(form.windowTitle()), pagivox::shell::LoadText(kTextFontDialogCaption));
        EXPECT_EQ(S(Find<QListWidget>(form, "BackListBox")->toolTip()), pagivox::shell::LoadText(kTextBackColorHidden));

        htmlengine::TPageViewer* sample = form.SampleViewer();
        const std::string dump = htmlengine::DumpDocument(sample->SectionList(), sample->NameList(), {});
        EXPECT_NE(dump.find(c.sampleWord), std::string::npos) << dump;
    }
    // The loop ends in Spanish, and TearDown would come too late for the English literals below.
    pagivox::shell::SetLanguage(pagivox::shell::Language::English);
    TFontForm form(24, kFonts);
    EXPECT_EQ(S(form.windowTitle()), "Edit default Font & Colors");
    EXPECT_EQ(S(Find<QLabel>(form, "Label1")->text()), "Font Color");
}

TEST_F(FontFormTest, DialogShape) {
    TFontForm form(24, kFonts);
    EXPECT_EQ(form.size(), QSize(387, 337));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(Find<QPushButton>(form, "OKButton")->isDefault());
    auto* size = Find<QSpinBox>(form, "FontSizeEdit");
    // The other tests keep to this range: 24, the largest size used, is the upper limit itself.
    EXPECT_EQ(size->minimum(), 6);
    EXPECT_EQ(size->maximum(), 24);
    htmlengine::TPageViewer* sample = form.SampleViewer();
    EXPECT_EQ(sample->objectName(), "FontViewer");
    EXPECT_EQ(sample->geometry(), QRect(7, 13, 202, 184));
    EXPECT_FALSE(sample->ViewImages());
    // Zero and negative counts are both accepted; what matters is that the sample has no room for
    // a history.
    EXPECT_LE(sample->HistoryMaxCount(), 0);
    EXPECT_EQ(sample->BorderStyle(), htmlengine::TBorderStyle::bsSingle);
}

TEST_F(FontFormTest, SampleIsRedrawnAtEveryChange) {
    TFontForm form(24, kFonts);
    // Red, lime and yellow are left out of the starting values, so pixels of those colours can
    // only come from the clicks below.
    HandOver(form, {"Times New Roman", platform::clBlack, 12, platform::clBlue, platform::clWhite});
    form.show();
    QWidget* sample = form.SampleViewer();
    ASSERT_EQ(PixelsOf(sample, platform::clRed), 0);
    // The sample is 202 by 184, about 37000 pixels, so 10000 is a loose lower limit that leaves
    // room for text, border and differences between fonts.
    ASSERT_GT(PixelsOf(sample, platform::clWhite), 10000);

    ClickCell(Find<TColorGrid>(form, "FontColorGrid"), 9);  // red text
    // Kept for the last step, which compares the same red text at size 12 and at size 24.
    const int redText = PixelsOf(sample, platform::clRed);
    EXPECT_GT(redText, 50);

    ClickCell(Find<TColorGrid>(form, "HotSpotColorGrid"), 10);  // lime link
    EXPECT_GT(PixelsOf(sample, platform::clLime), 10);

    ClickEntry(Find<QListWidget>(form, "BackListBox"), "clYellow");
    // Not a single white pixel may remain, so a background that is only partly repainted fails
    // here.
    EXPECT_EQ(PixelsOf(sample, platform::clWhite), 0);
    EXPECT_GT(PixelsOf(sample, platform::clYellow), 10000);

    Find<QSpinBox>(form, "FontSizeEdit")->setValue(24);  // larger letters: more red ink
    EXPECT_GT(PixelsOf(sample, platform::clRed), redText);
}

}  // namespace

namespace {

// The colour grids from the keyboard and for a screen reader: every cell is a button named after
// its colour (in the language of the texts), the arrows move the mark within the grid and Space
// or Enter picks the marked colour as a click does.
TEST_F(FontFormTest, ColourCellsAreNamedAndPickedWithTheKeyboard) {
    TFontForm form(24, kFonts);
    HandOver(form, handed);
    form.show();
    auto* grid = Find<TColorGrid>(form, "FontColorGrid");
    EXPECT_EQ(grid->accessibleName(), "Font Color");
    EXPECT_EQ(Find<QListWidget>(form, "FontListBox")->accessibleName(), "Fonts");
    EXPECT_EQ(Find<QSpinBox>(form, "FontSizeEdit")->accessibleName(), "Font Size");

    // Qt owns the interface and keeps it in its cache, so the test must not delete it.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(iface, nullptr);
    ASSERT_EQ(iface->childCount(), 16);
    // In cell order, eight to a row: "Gray" is cell 8, the first of the second row.
    const char* names[] = {"Black", "Maroon", "Green", "Olive",  "Navy", "Purple",  "Teal", "Silver",
                           "Gray",  "Red",    "Lime",  "Yellow", "Blue", "Fuchsia", "Aqua", "White"};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(S(iface->child(i)->text(QAccessible::Name)), names[i]) << i;
        EXPECT_EQ(iface->child(i)->role(), QAccessible::Button) << i;
    }
    // The same grid is asked again after the switch, so a cell's name has to be looked up at each
    // query and not stored when the form is built.
    pagivox::shell::SetLanguage(pagivox::shell::Language::Spanish);
    EXPECT_EQ(S(iface->child(4)->text(QAccessible::Name)), "Azul marino");
    pagivox::shell::SetLanguage(pagivox::shell::Language::English);

    // The press action of a cell picks its colour.
    iface->child(12)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Cell 12 is 1 * 8 + 4, blue. The colour was navy before, so the press must have changed it.
    EXPECT_EQ(ValuesOf(form).FontColor, platform::clBlue);

    // The steps below expect the mark at cell 0 after this, although cell 12 has just been
    // pressed: the picked colour and the keyboard mark are separate things.
    grid->setFocus(Qt::TabFocusReason);
    struct Step {
        Qt::Key key;
        // The cell expected after the key, not the one it starts from.
        int cell;
    };
    // From the first cell: right twice, down, left, up stays in the grid's first row; down at
    // the bottom row and left at the first column stay where they are.
    const Step steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Down, 10}, {Qt::Key_Down, 10},
                          {Qt::Key_Left, 9},  {Qt::Key_Up, 1},    {Qt::Key_Left, 0},  {Qt::Key_Left, 0}};
    // Down adds 8 and Up takes 8 away: 2 goes to 10, the second Down finds no row below and stays,
    // Left gives 9 and Up gives 1.
    for (const Step& step : steps) {
        QTest::keyClick(grid, step.key);
        EXPECT_EQ(grid->FocusCell(), step.cell);
    }
    // Relies on the steps ending at cell 0: Right and Down then give 0 + 1 + 8 = 9.
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down);  // cell 9: red
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(ValuesOf(form).FontColor, platform::clRed);
    // Picking with Space leaves the mark on cell 9, so one step right reaches 10.
    QTest::keyClick(grid, Qt::Key_Right);  // cell 10: lime
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(ValuesOf(form).FontColor, platform::clLime);
}

}  // namespace
