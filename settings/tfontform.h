#pragma once
// TFontForm: the modal dialog in which the reader changes, for one page window, the default
// font, font size, text colour, link colour and background colour of its viewer. A small sample
// viewer shows the effect of every change before the user confirms; "Reset" brings back the
// values the dialog was shown with.
//
// Use from a page window (FontColorsClick):
//
//     if (settings::TFontForm::Edit(*Viewer, frame colour depth, this)) ReloadClick();
//
// Edit runs the whole exchange: it creates the dialog, hands it the viewer's DefFontName,
// DefFontColor, DefFontSize, DefHotSpotColor and DefBackground (in this order), shows it
// modally and, on OK, writes FontName, FontColor, FontSize, HotSpotColor and Background back
// into those five viewer properties, in the same order, and answers true. The caller must then
// reload its page keeping the place (remember Position, LoadFromFile(CurrentFile) when
// CurrentFile is not empty, set Position back). On Cancel the viewer is not touched and Edit
// answers false; the caller reloads nothing. The dialog is freed in every case.
#include <QDialog>
#include <string>
#include <vector>

#include "platform/color.h"
#include "settings/core/font_settings.h"

class QLabel;
class QListWidget;
class QPushButton;
class QShowEvent;
class QSpinBox;
class QToolButton;

namespace htmlengine {
class TPageViewer;
}

namespace pagivox::settings {

class TColorGrid;

class TFontForm : public QDialog {
    Q_OBJECT
public:
    // FormCreate. colorDepth is the display's bits per pixel (the frame's colorDepth); below 9
    // the free colour-choice buttons are left out. screenFonts are the font families offered;
    // by default ScreenFonts().
    explicit TFontForm(int colorDepth, QWidget* parent = nullptr);
    TFontForm(int colorDepth, const std::vector<std::string>& screenFonts, QWidget* parent = nullptr);
    ~TFontForm() override;

    // The fonts the dialog offers by default: the screen's families, and Times New Roman, Arial
    // and Courier New where the desktop serves them through a face of their own.
    static std::vector<std::string> ScreenFonts();

    // The exchange with a page window's viewer described above; true when the user chose OK.
    static bool Edit(htmlengine::TPageViewer& viewer, int colorDepth, QWidget* parent = nullptr);

    // --- setters: each also pushes the value into the sample viewer, which redraws ---
    // Selects the name (cut to 31 characters) in FontListBox, or "System" when the list lacks
    // it; the sample is drawn with the name as given in either case.
    void SetFontName(const std::string& Name);
    // The size held within 6 to 24, shown in FontSizeEdit.
    void SetFontSize(int Size);
    void SetFontColor(platform::TColor Color);
    void SetHotSpotColor(platform::TColor Color);
    // Selects the colour's text form in BackListBox, appending it when it is not listed.
    void SetBackground(platform::TColor Color);

    // --- the dialog's values ---
    std::string FontName() const { return settings_.FontName(); }
    int FontSize() const { return settings_.FontSize(); }
    platform::TColor FontColor() const { return settings_.FontColor(); }
    platform::TColor HotSpotColor() const { return settings_.HotSpotColor(); }
    platform::TColor Background() const { return settings_.Background(); }
    // The values taken when the dialog was shown, which Reset restores.
    const TFontValues& SavedValues() const { return settings_.Saved(); }

    // The sample viewer (FontViewer).
    htmlengine::TPageViewer* SampleViewer() const { return FontViewer; }

    // --- handlers ---
    void FormShow();
    void ResetButtonClick();
    void FontColorGridChange();
    void HotSpotColorGridChange();
    // A click in FontListBox or BackListBox or a change of FontSizeEdit, told apart by Sender.
    void ListBoxClicks(QObject* Sender);
    // A click on FC, LC or BC: the colour dialog, and on confirmation the matching setter.
    void FCClick(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate(int colorDepth);
    void ShowFontSelection();
    void ShowBackSelection();

    TFontSettings settings_;
    bool syncing_ = false;  // true while the setters move the controls themselves

    htmlengine::TPageViewer* FontViewer = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QToolButton* FC = nullptr;  // font colour
    QToolButton* LC = nullptr;  // link colour
    QToolButton* BC = nullptr;  // background colour
    TColorGrid* FontColorGrid = nullptr;
    TColorGrid* HotSpotColorGrid = nullptr;
    QSpinBox* FontSizeEdit = nullptr;
    QListWidget* FontListBox = nullptr;
    QListWidget* BackListBox = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* ResetButton = nullptr;
    QPushButton* Cancel = nullptr;
};

}  // namespace pagivox::settings
