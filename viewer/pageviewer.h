#pragma once
// TPageViewer: the scrolling control that shows one HTML page. It owns the document, loads it
// from a file or from memory, lays it out for its width, paints the visible band, turns mouse
// and keys into scrolling, hot-spot events and link following, keeps the history of visited
// files and prints the document page by page.
#include <QAbstractScrollArea>
#include <QColor>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "htmlengine/document.h"
#include "htmlengine/page_text.h"
#include "htmlengine/selection.h"
#include "viewer/viewerhistory.h"
#include "platform/encoding.h"
#include "platform/color.h"

class QPainter;
class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace htmlengine {

class TPageViewer;
class TMeasureCanvas;

enum class TBorderStyle { bsNone, bsSingle };

// The scrolling area of the viewer. Its viewport stands for the paint box: a surface as large
// as the laid-out document, of which only the visible band is ever drawn. It paints the page
// background (colour or tiled picture, moving with the scroll position) under the document.
class TThumbScrollBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TThumbScrollBox(TPageViewer* viewer);

    // The background colour the box paints under the document.
    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor c);

    // Size of the paint box (the whole document surface); the scroll ranges follow it.
    int PaintBoxWidth() const { return paintWidth_; }
    int PaintBoxHeight() const { return paintHeight_; }
    void SetPaintBoxSize(int width, int height);

    int ClientWidth() const;
    int ClientHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateRanges();

    TPageViewer* viewer_;
    platform::TColor color_ = platform::clBtnFace;
    int paintWidth_ = 300;
    int paintHeight_ = 1000;
};

class TPageViewer : public QWidget, public TDocumentOwner {
    Q_OBJECT
public:
    explicit TPageViewer(QWidget* parent = nullptr);
    ~TPageViewer() override;

    // --- events (bind a callable; an empty one is not called) ---
    // The link under the mouse changed; SRC is "" when the mouse left a link.
    std::function<void(TPageViewer* Sender, const std::string& SRC)> OnHotSpotCovered;
    // A mouse button went down over a link; setting Handled stops the viewer from following it.
    std::function<void(TPageViewer* Sender, const std::string& SRC, bool& Handled)> OnHotSpotClick;
    // History or HistoryIndex changed.
    std::function<void(TPageViewer* Sender)> OnHistoryChange;
    // A followed link's page file could not be read: Message says why ("Can't locate file: " and
    // the name for a missing one). Without a handler the failure goes unreported.
    std::function<void(TPageViewer* Sender, const std::string& Message)> OnLinkNotFound;
    // Supplies pictures instead of the picture files; handed on to the document before every use.
    TGetBitmapEvent OnBitmapRequest;

    // --- loading ---
    // FileName may end in "#" and an anchor name. An empty name does nothing; a missing file
    // raises EInOutError and leaves the shown document as it was; a parse error is raised after
    // the part read has been laid out and shown. A change of file is recorded in the history.
    void LoadFromFile(const std::string& FileName);
    // Reads FileName (with its anchor) without touching the history.
    void ReadDocument(const std::string& FileName);
    // Shows a text held in memory; the history is emptied and CurrentFile becomes "".
    // Encoding: how the buffer's bytes are to be read when the caller knows it (a marked copy
    // keeps its page's encoding); else it is detected as for a file.
    void LoadFromBuffer(const char* Buffer, std::size_t Size,
                        std::optional<platform::Encoding> Encoding = std::nullopt);
    void LoadFromBuffer(std::string_view Text, std::optional<platform::Encoding> Encoding = std::nullopt) {
        LoadFromBuffer(Text.data(), Text.size(), Encoding);
    }
    // Shows a text held in memory that stands for the page file PageFile (a marked copy of it):
    // the page enters the history as PageFile, which becomes CurrentFile, so links and pictures
    // resolve as from the page and going back and forth in the history works as for any page.
    void LoadAsPage(std::string_view Text, const std::string& PageFile,
                    std::optional<platform::Encoding> Encoding = std::nullopt);

    // Name with or without a leading "#"; letter case is ignored. False (and no scrolling) for
    // an empty name or one that is not in the page.
    bool ScrollToAnchor(const std::string& Name);

    // Prints pages FromPage to ToPage (counting from 1), black on white, on Printer() or the
    // printer given. Answers the number of pages printed. The job is named by the printer's
    // document name, or by the document's TITLE when it has none; a PDF says "Pagivox" made it.
    // A PDF file that cannot be written is an EInOutError naming the file and the reason.
    int Print(int FromPage, int ToPage);
    int Print(int FromPage, int ToPage, QPrinter& printer);
    // The same print-out into a PDF writer (any device: a file, memory).
    int Print(int FromPage, int ToPage, QPdfWriter& writer);

    // A link or picture name as the path the file layer opens: drive and absolute names as they
    // stand, else relative to the document's BASE or to the folder of the shown file.
    std::string ExpandLinkPath(const std::string& Name) override;

    // --- the place in the document ---
    TPosition Position();
    void SetPosition(TPosition P);

    // --- history ---
    const TViewerHistory& History() const { return history_; }
    int HistoryIndex() const { return history_.Index(); }
    // Shows history entry V (a valid index other than the current one); going back is
    // HistoryIndex() + 1.
    void SetHistoryIndex(int V);
    int HistoryMaxCount() const { return historyMaxCount_; }
    void SetHistoryMaxCount(int Count) { historyMaxCount_ = Count; }
    // Records the move from (OldFile, OldPos) to the place now shown.
    void AddToHistory(const std::string& OldFile, TPosition OldPos);

    // --- what is shown ---
    const std::string& DocumentTitle() const { return documentTitle_; }
    const std::string& DocumentBase() const { return documentBase_; }
    // The full native path of the shown file; "" after loading from memory.
    const std::string& CurrentFile() const { return currentFile_; }
    const std::string& HotSpotURL() const { return hotSpotURL_; }
    bool Busy() const { return busy_; }
    TSectionList& SectionList() { return *sectionList_; }
    const TNameList& NameList() const { return nameList_; }
    TThumbScrollBox* ScrollBox() const { return scrollBox_; }

    // --- properties ---
    bool ViewImages() const { return sectionList_->ShowImages; }
    void SetViewImages(bool V);
    platform::TColor DefBackground() const { return defBackground_; }
    void SetDefBackground(platform::TColor C);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle B);
    const std::string& DefFontName() const { return defFontName_; }
    void SetDefFontName(const std::string& N);
    int DefFontSize() const { return defFontSize_; }
    void SetDefFontSize(int S);
    platform::TColor DefFontColor() const { return defFontColor_; }
    void SetDefFontColor(platform::TColor C);
    platform::TColor DefHotSpotColor() const { return defHotSpotColor_; }
    void SetDefHotSpotColor(platform::TColor C);

    // --- layout and painting (also used by the tool) ---
    // After every parse: title and base from the parser, a fresh layout, scrolled to the top.
    void LayoutDocument();
    // Lays the document out for the scroll box's width and sizes the paint box; answers the height.
    int FormatDocument();
    // Paints the background and the visible band, as the scroll box does on screen.
    virtual void PaintDocument(QPainter& painter);
    // Paints the background and the document band from Top (Width × Height pixels, scrolled
    // Left pixels to the right) onto painter, whose origin is the band's top-left corner.
    void PaintBand(QPainter& painter, int Top, int Left, int Width, int Height);
    // Measures and draws with the deterministic metrics instead of the fonts' own.
    bool FixedMetrics() const { return fixedMetrics_; }
    void SetFixedMetrics(bool Fixed);
    // The link at a point of the paint box (document coordinates).
    bool HotSpotAt(int X, int Y, std::string& URL);
    virtual void DocMouseMove(int X, int Y);
    virtual void DocMouseDown(int X, int Y);
    // Follows HotSpotURL: the OnHotSpotClick handler first, then anchors and page files.
    virtual void FollowHotSpot();

    // --- reading from the keyboard and by assistive technology ---
    // The shown page's text in reading order, with its links and headings (rebuilt after every
    // layout). Generation() changes whenever it is rebuilt.
    const TPageText& PageText();
    unsigned Generation() const { return generation_; }
    // The link with the keyboard focus (an index into PageText().Links()), or -1.
    int FocusedLink() const { return focusedLink_; }
    // Gives link Index the focus rectangle and scrolls it into view; -1 takes the focus away.
    void FocusLink(int Index);
    // Tab and Shift+Tab inside the page: the next or previous link gets the focus (Shift+Tab
    // from the first link goes back to the page itself). False when there is none in that
    // direction, so the key can leave the page.
    bool TabToLink(bool Forward);
    // Follows link Index as a click on it would.
    void FollowLink(int Index);
    // Caret mode: the arrows move a text caret instead of scrolling, Shift with them selects.
    bool CaretMode() const { return caretMode_; }
    void SetCaretMode(bool On);
    int CaretOffset() const { return caret_; }
    // Moves the caret to Offset (kept inside the text) and into view; Extend keeps the selection
    // anchor, else the selection is emptied.
    void SetCaretOffset(int Offset, bool Extend = false);
    // The page's selection (the one copied) as [Start, End) of PageText(); without one, both
    // are the caret.
    int SelectionStart();
    int SelectionEnd();
    void SetSelection(int Start, int End);
    // The box of characters [Start, End) of one line, in the scroll box's viewport coordinates.
    bool RangeRect(int Start, int End, QRect& Rect);
    // The offset nearest to a point of the viewport, or -1.
    int OffsetAtViewport(const QPoint& Point);
    // Scrolls so that the characters [Start, End) are in view.
    void ScrollRangeIntoView(int Start, int End);
    // --- selecting and copying (document coordinates, as DocMouseDown) ---
    // The left button went down: a selection starts there. Over a link the link is followed
    // when the button comes up again without a drag; a drag that starts on a link selects.
    void DocSelectPress(int X, int Y);
    void DocSelectDrag(int X, int Y);
    void DocSelectRelease(int X, int Y);
    // A double click selects the word there.
    void DocSelectWord(int X, int Y);
    void SelectAll();
    void ClearSelection();
    bool HasSelection() const { return selFrom_ != selTo_; }
    // The selected text, UTF-8 (pictures as their ALT text).
    std::string SelectedText() const;
    // Puts the selection on the clipboard as plain text; nothing when none is selected.
    void CopyToClipboard();
    // The text boxes of the laid-out document, and the selection's ends in them.
    // The page's text boxes in reading order, made when first asked for after a layout (only
    // selecting and copying need them, so a page turn does not pay for them).
    const std::vector<TTextBox>& TextBoxes() const;
    std::pair<TTextPos, TTextPos> Selection() const { return {selFrom_, selTo_}; }

    // --- zoom: the page drawn larger or smaller; layout, links and scroll places stay in
    // document pixels, and printing is never zoomed ---
    int Zoom() const { return zoom_; }
    // Percent, 50 … 300; the place being read stays at the top of the view.
    void SetZoom(int Percent);
    // One step of ZoomSteps up (+1) or down (−1).
    void ZoomStep(int Direction);
    // Told after every change of the zoom.
    std::function<void(TPageViewer* Sender, int Percent)> OnZoomChange;
    // A point of the scroll box's client area in document pixels.
    int DocX(int ClientX) const;
    int DocY(int ClientY) const;

    // The vertical and horizontal scroll positions of the paint box.
    int VertPosition() const;
    void SetVertPosition(int Y);
    int HorzPosition() const;
    void SetHorzPosition(int X);

    // The vertical scroll step (one line of the keys' table).
    static constexpr int kVerticalStep = 18;
    static constexpr int kHorizontalStep = 8;
    // The document's left margin, and the room kept right of it.
    static constexpr int kMargin = 10;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    friend class TThumbScrollBox;
    void ScrollBoxResize();
    void BackgroundChanged(TSectionList* Sender);
    bool HotSpotClickHandled();
    void PrepareDocument();
    void Relayout(TPosition P);
    platform::Canvas& MeasureCanvas();
    int PrintPages(int FromPage, int ToPage, QPagedPaintDevice& device, const QRectF& page);
    // The new page's text is announced; link focus, caret and selection start again at the top.
    void PageChanged();
    bool CaretKey(QKeyEvent* event);
    void PaintFocus(QPainter& painter);
    void NotifyCaret();

    void PaintSelection(QPainter& painter, platform::Canvas& canvas);
    TTextPos TextPosAtPoint(int X, int Y);
    void SelectionChanged();
    double Scale() const { return zoom_ / 100.0; }

    std::unique_ptr<TSectionList> sectionList_;
    mutable std::vector<TTextBox> textBoxes_;
    mutable bool textBoxesStale_ = false;  // laid out again since textBoxes_ was made
    TTextPos selFrom_;                     // where the selection was started
    TTextPos selTo_;                       // where it ends now
    bool pressed_ = false;
    bool dragging_ = false;
    bool pressedOnLink_ = false;
    int pressX_ = 0;
    int pressY_ = 0;
    int zoom_ = 100;
    TNameList nameList_;
    TViewerHistory history_;
    TThumbScrollBox* scrollBox_ = nullptr;
    std::unique_ptr<TMeasureCanvas> measure_;
    bool fixedMetrics_ = false;

    bool busy_ = false;
    bool formatting_ = false;
    int layoutClientWidth_ = -1;  // the client width of the last layout
    std::string parsedTitle_;     // what the last parse read
    std::string parsedBase_;
    std::string documentTitle_;
    std::string hotSpotURL_;
    std::string documentBase_;
    std::string currentFile_;
    std::string lastFile_;  // the last file read, kept while a page from memory is shown
    int historyMaxCount_ = 0;
    std::string defFontName_;
    platform::TColor defFontColor_ = platform::clBtnText;
    platform::TColor defHotSpotColor_ = platform::clBlue;
    platform::TColor defBackground_ = platform::clBtnFace;
    int defFontSize_ = 12;
    TBorderStyle borderStyle_ = TBorderStyle::bsSingle;

    std::unique_ptr<TPageText> pageText_;
    bool pageTextStale_ = false;  // laid out again since pageText_ was read
    unsigned generation_ = 0;
    int focusedLink_ = -1;
    bool caretMode_ = false;
    int caret_ = 0;
    int anchor_ = 0;
};

// The printer that Print(FromPage, ToPage) prints on; the print dialog sets it up.
QPrinter& Printer();

}  // namespace htmlengine
