#include "viewer/pageviewer.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QBuffer>
#include <QPdfWriter>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>
#include <utility>

#include <unistd.h>

#include "htmlengine/htmlparser.h"
#include "htmlengine/imagefiles.h"
#include "htmlengine/links.h"
#include "viewer/page_accessible.h"
#include "viewer/pagebreaks.h"
#include "viewer/viewercanvas.h"
#include "viewer/selectionpaint.h"
#include "viewer/viewerkeys.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/output_file.h"
#include "platform/qt/qt_platform.h"
#include "platform/services.h"
#include "platform/text1252.h"

namespace htmlengine {
namespace {

// The tallest document the scroll bar can reach, with room left for the client height that is
// added to it.
constexpr int kMaxDocumentHeight = std::numeric_limits<int>::max() - (1 << 20);

constexpr std::size_t kMaxFontName = 31;

bool SameText(const std::string& a, const std::string& b) {
    return platform::AnsiUpperCase(a) == platform::AnsiUpperCase(b);
}

// The blocks a layout dropped, each told in an error box.
void ShowLayoutErrors(const TSectionList& document) {
    for (const std::string& message : document.LayoutErrors)
        platform::services().MessageDlg(message, platform::MsgType::Error, platform::mbOK);
}

}  // namespace

// --- the scroll box ---------------------------------------------------------------------------

TThumbScrollBox::TThumbScrollBox(TPageViewer* viewer) : QAbstractScrollArea(viewer), viewer_(viewer) {
    setFocusPolicy(Qt::NoFocus);
    // The vertical bar stays, so the width a page is laid out for does not change when the bar
    // would come or go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(TPageViewer::kVerticalStep);
    horizontalScrollBar()->setSingleStep(TPageViewer::kHorizontalStep);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::StyledPanel);
    UpdateRanges();
}

void TThumbScrollBox::SetColor(platform::TColor c) {
    color_ = c;
    viewport()->update();
}

void TThumbScrollBox::SetPaintBoxSize(int width, int height) {
    paintWidth_ = std::max(0, width);
    paintHeight_ = std::max(0, height);
    UpdateRanges();
}

int TThumbScrollBox::ClientWidth() const { return viewport()->width(); }
int TThumbScrollBox::ClientHeight() const { return viewport()->height(); }

void TThumbScrollBox::UpdateRanges() {
    const int h = ClientHeight();
    const int w = ClientWidth();
    verticalScrollBar()->setPageStep(std::max(1, h));
    verticalScrollBar()->setRange(0, std::max(0, paintHeight_ - h));
    horizontalScrollBar()->setPageStep(std::max(1, w));
    horizontalScrollBar()->setRange(0, std::max(0, paintWidth_ - w));
}

void TThumbScrollBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateRanges();
    try {
        viewer_->ScrollBoxResize();
    } catch (const std::exception&) {
        // Layout reports its own errors; a resize has no one to hand anything else to.
    }
}

void TThumbScrollBox::scrollContentsBy(int, int) {
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(viewer_, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TThumbScrollBox::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    try {
        viewer_->PaintDocument(painter);
    } catch (const std::exception&) {
        // A paint cannot report anything; the next one tries again.
    }
}

void TThumbScrollBox::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const int x = viewer_->DocX(p.x());
    const int y = viewer_->DocY(p.y());
    // The left button selects (and follows a link when it comes up without a drag); any other
    // button follows a link at once.
    if (event->button() == Qt::LeftButton)
        viewer_->DocSelectPress(x, y);
    else
        viewer_->DocMouseDown(x, y);
    event->accept();
}

void TThumbScrollBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const int x = viewer_->DocX(p.x());
    const int y = viewer_->DocY(p.y());
    try {
        viewer_->DocMouseMove(x, y);
    } catch (const std::exception&) {
        // The covered-link report only informs the form; a failure there leaves the view as it is.
    }
    if (event->buttons() & Qt::LeftButton) {
        // A selection dragged past the top or bottom edge takes the page along.
        QScrollBar* v = verticalScrollBar();
        if (p.y() < 0) v->setValue(v->value() - v->singleStep());
        if (p.y() >= viewport()->height()) v->setValue(v->value() + v->singleStep());
        viewer_->DocSelectDrag(viewer_->DocX(p.x()), viewer_->DocY(p.y()));
    }
    event->accept();
}

void TThumbScrollBox::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) viewer_->DocSelectRelease(viewer_->DocX(p.x()), viewer_->DocY(p.y()));
    event->accept();
}

void TThumbScrollBox::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) viewer_->DocSelectWord(viewer_->DocX(p.x()), viewer_->DocY(p.y()));
    event->accept();
}

void TThumbScrollBox::wheelEvent(QWheelEvent* event) {
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        const int delta = event->angleDelta().y();
        if (delta != 0) viewer_->ZoomStep(delta > 0 ? 1 : -1);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// --- the viewer -------------------------------------------------------------------------------

TPageViewer::TPageViewer(QWidget* parent) : QWidget(parent) {
    InstallPageAccessibility();
    resize(150, 150);
    setFocusPolicy(Qt::ClickFocus);
    scrollBox_ = new TThumbScrollBox(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scrollBox_);
    scrollBox_->viewport()->setCursor(cursor());

    sectionList_ = std::make_unique<TSectionList>(this);
    sectionList_->OnBackgroundChange = [this](TSectionList* Sender) { BackgroundChanged(Sender); };
    defFontName_ = sectionList_->FontName;
    SetDefBackground(platform::clBtnFace);
    SetDefFontColor(platform::clBtnText);
    SetDefHotSpotColor(platform::clBlue);
    SetDefFontSize(12);
    SetDefFontName("Times New Roman");
}

TPageViewer::~TPageViewer() = default;

platform::Canvas& TPageViewer::MeasureCanvas() {
    if (!measure_) measure_ = std::make_unique<TMeasureCanvas>(fixedMetrics_);
    return measure_->Canvas();
}

void TPageViewer::SetFixedMetrics(bool Fixed) {
    if (Fixed == fixedMetrics_) return;
    fixedMetrics_ = Fixed;
    const TPosition p = Position();
    measure_.reset();
    Relayout(p);
}

// The scroll bars count the pixels of the zoomed surface; everything else counts document
// pixels. These and DocX, DocY are the only places that convert.
int TPageViewer::VertPosition() const {
    return static_cast<int>(std::lround(scrollBox_->verticalScrollBar()->value() / Scale()));
}
void TPageViewer::SetVertPosition(int Y) {
    scrollBox_->verticalScrollBar()->setValue(static_cast<int>(std::lround(Y * Scale())));
}
int TPageViewer::HorzPosition() const {
    return static_cast<int>(std::lround(scrollBox_->horizontalScrollBar()->value() / Scale()));
}
void TPageViewer::SetHorzPosition(int X) {
    scrollBox_->horizontalScrollBar()->setValue(static_cast<int>(std::lround(X * Scale())));
}
int TPageViewer::DocX(int ClientX) const {
    return static_cast<int>(std::floor((ClientX + scrollBox_->horizontalScrollBar()->value()) / Scale()));
}
int TPageViewer::DocY(int ClientY) const {
    return static_cast<int>(std::floor((ClientY + scrollBox_->verticalScrollBar()->value()) / Scale()));
}

void TPageViewer::PrepareDocument() {
    textBoxes_.clear();
    textBoxesStale_ = false;
    selFrom_ = selTo_ = {};
    pressed_ = false;
    sectionList_->Clear();
    sectionList_->OnBitmapRequest = OnBitmapRequest;
    sectionList_->SetFonts(defFontName_, defFontSize_, defFontColor_, defHotSpotColor_, defBackground_);
    nameList_.clear();
    parsedTitle_.clear();
    parsedBase_.clear();
}

void TPageViewer::ReadDocument(const std::string& FileName) {
    platform::Hourglass hourglass;
    const auto [name, anchor] = links::SplitAnchor(FileName);
    const auto path = links::ResolveLinkFile(name);
    if (!path) throw platform::EInOutError("Can't locate file: " + name);
    // A page that is there but cannot be opened (no permission, a folder or a named pipe of its
    // name) is reported like a missing one, and the page shown stays.
    const int fd = platform::files::OpenBookFile(*path);
    if (fd < 0) throw platform::EInOutError("Can't locate file: " + name);
    ::close(fd);

    PrepareDocument();
    std::exception_ptr parseError;
    try {
        ParseFile(*sectionList_, nameList_, *path, parsedTitle_, parsedBase_);
    } catch (...) {
        parseError = std::current_exception();
    }
    currentFile_ = *path;
    lastFile_ = *path;
    LayoutDocument();
    ScrollToAnchor(anchor);
    scrollBox_->viewport()->update();
    if (parseError) std::rethrow_exception(parseError);
}

void TPageViewer::LoadFromFile(const std::string& FileName) {
    if (FileName.empty()) return;
    const std::string old = currentFile_;
    const TPosition oldPos = Position();
    std::exception_ptr parseError;
    try {
        ReadDocument(FileName);
    } catch (...) {
        // A missing file changed nothing and goes to the caller as it is.
        if (currentFile_ == old) throw;
        parseError = std::current_exception();
    }
    // A page that was shown in part is still the page shown, so it enters the history too.
    if (currentFile_ != old) AddToHistory(old, oldPos);
    if (parseError) std::rethrow_exception(parseError);
}

void TPageViewer::LoadFromBuffer(const char* Buffer, std::size_t Size, std::optional<platform::Encoding> Encoding) {
    PrepareDocument();
    std::exception_ptr parseError;
    try {
        ParseBuffer(*sectionList_, nameList_, Buffer, Size, parsedTitle_, parsedBase_, nullptr, Encoding);
    } catch (...) {
        parseError = std::current_exception();
    }
    LayoutDocument();
    scrollBox_->viewport()->update();
    history_.Clear();
    if (OnHistoryChange) OnHistoryChange(this);
    currentFile_.clear();
    if (parseError) std::rethrow_exception(parseError);
}

void TPageViewer::LoadAsPage(std::string_view Text, const std::string& PageFile,
                             std::optional<platform::Encoding> Encoding) {
    const std::string old = currentFile_;
    const TPosition oldPos = Position();
    PrepareDocument();
    std::exception_ptr parseError;
    try {
        ParseBuffer(*sectionList_, nameList_, Text.data(), Text.size(), parsedTitle_, parsedBase_, nullptr, Encoding);
    } catch (...) {
        parseError = std::current_exception();
    }
    // The page's own name as the file layer finds it (letter case as on the disk).
    const auto path = links::ResolveLinkFile(PageFile);
    currentFile_ = path ? *path : PageFile;
    lastFile_ = currentFile_;
    LayoutDocument();
    scrollBox_->viewport()->update();
    if (currentFile_ != old) AddToHistory(old, oldPos);
    if (parseError) std::rethrow_exception(parseError);
}

void TPageViewer::LayoutDocument() {
    documentTitle_ = parsedTitle_;
    documentBase_ = parsedBase_;
    busy_ = true;
    try {
        FormatDocument();
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
    SetVertPosition(0);
    SetHorzPosition(0);
    scrollBox_->viewport()->update();
    PageChanged();
}

int TPageViewer::FormatDocument() {
    const bool wasFormatting = formatting_;
    formatting_ = true;
    int height = 0;
    int maxWidth = 0;
    try {
        sectionList_->OnBitmapRequest = OnBitmapRequest;
        layoutClientWidth_ = scrollBox_->ClientWidth();
        // The page is laid out for the width the zoomed view shows in document pixels.
        const int clientWidth = static_cast<int>(layoutClientWidth_ / Scale());
        const std::uint64_t droppedBefore = sectionList_->DroppedBlocks;
        height = sectionList_->DoLayOut(MeasureCanvas(), 0, clientWidth - 2 * kMargin, maxWidth);
        textBoxesStale_ = true;
        // A block that could not be laid out was dropped; names that stood in it lead nowhere now.
        // Without a drop every name still stands in the document, and the walk is skipped.
        if (sectionList_->DroppedBlocks != droppedBefore) RemoveStaleAnchors(*sectionList_, nameList_);
        ShowLayoutErrors(*sectionList_);
        if (height > kMaxDocumentHeight) {
            platform::services().MessageDlg("HTML file too large, display truncated", platform::MsgType::Warning,
                                            platform::mbOK);
            height = kMaxDocumentHeight;
        }
        scrollBox_->SetPaintBoxSize(
            static_cast<int>(std::lround(std::max(maxWidth + 2 * kMargin, clientWidth) * Scale())),
            static_cast<int>(std::min<double>(std::lround(height * Scale()), kMaxDocumentHeight)));
    } catch (...) {
        formatting_ = wasFormatting;
        pageTextStale_ = true;
        throw;
    }
    formatting_ = wasFormatting;
    pageTextStale_ = true;
    return height;
}

void TPageViewer::ScrollBoxResize() {
    if (formatting_ || busy_) return;
    // The layout depends on the width alone; a change of height only moves the scroll range.
    if (scrollBox_->ClientWidth() == layoutClientWidth_) return;
    const TPosition p = Position();
    FormatDocument();
    SetPosition(p);
}

void TPageViewer::Relayout(TPosition P) {
    if (sectionList_->Count() > 0 && !busy_ && !formatting_) {
        FormatDocument();
        SetPosition(P);
    }
    scrollBox_->viewport()->update();
}

void TPageViewer::PaintDocument(QPainter& painter) {
    const double scale = Scale();
    const int v = scrollBox_->verticalScrollBar()->value();
    const int h = scrollBox_->horizontalScrollBar()->value();
    // The band starts at the document pixel at or above the view's top; the painter puts it
    // where the zoomed surface has it.
    const int top = static_cast<int>(std::floor(v / scale));
    const int left = static_cast<int>(std::floor(h / scale));
    painter.save();
    painter.translate(left * scale - h, top * scale - v);
    painter.scale(scale, scale);
    if (scale != 1.0) painter.setRenderHint(QPainter::SmoothPixmapTransform);
    PaintBand(painter, top, left, static_cast<int>(std::ceil(scrollBox_->ClientWidth() / scale)) + 1,
              static_cast<int>(std::ceil(scrollBox_->ClientHeight() / scale)) + 1);
    painter.restore();
    if (!busy_ && !formatting_) PaintFocus(painter);
}

void TPageViewer::PaintBand(QPainter& painter, int Top, int Left, int Width, int Height) {
    // The background: the scroll box's colour, or the page's picture in tiles whose rows move
    // with the vertical position (they stay put horizontally).
    painter.fillRect(QRect(0, 0, Width, Height), platform::qt::ToQColor(scrollBox_->Color()));
    if (sectionList_->ShowImages && !sectionList_->Printing && !busy_ && !formatting_) {
        // The picture is loaded here the first time, so it must go through the handler in force
        // now, which may have been set after the page was laid out.
        sectionList_->OnBitmapRequest = OnBitmapRequest;
        if (const platform::Bitmap* bmp = sectionList_->GetBackgroundBitmap(); bmp && !bmp->Empty()) {
            const QImage tile(reinterpret_cast<const uchar*>(bmp->Pixels()), bmp->Width(), bmp->Height(),
                              bmp->Width() * 4, QImage::Format_ARGB32);
            const int h = bmp->Height();
            for (int y = h * (Top / h) - Top; y < Height; y += h)
                for (int x = 0; x < Width; x += bmp->Width()) painter.drawImage(x, y, tile);
        }
    }
    if (busy_ || formatting_) return;
    painter.save();
    painter.translate(-Left, -Top);
    auto canvas = MakePaintCanvas(painter, fixedMetrics_);
    // The document pixels the view shows: a long line draws only the part of it inside.
    const platform::Rect clip{Left, Top, Left + Width, Top + Height};
    sectionList_->Paint(*canvas, clip, 1000, kMargin, 0);
    if (HasSelection()) PaintSelection(painter, *canvas);
    painter.restore();
}

void TPageViewer::PaintSelection(QPainter& painter, platform::Canvas& canvas) {
    const QColor background = palette().color(QPalette::Active, QPalette::Highlight);
    TTextColorCanvas text(canvas,
                          platform::qt::FromQColor(palette().color(QPalette::Active, QPalette::HighlightedText)));
    for (const platform::Rect& r : htmlengine::SelectionRects(canvas, TextBoxes(), selFrom_, selTo_)) {
        const QRect band(r.left + kMargin, r.top, r.Width(), r.Height());
        painter.save();
        painter.setClipRect(band, Qt::IntersectClip);
        painter.fillRect(band, background);
        // The document once more inside the band: its text in the highlight's text colour.
        sectionList_->Paint(text, platform::Rect{r.left + kMargin, r.top, r.right + kMargin, r.bottom}, 1000, kMargin,
                            0);
        painter.restore();
    }
}

bool TPageViewer::HotSpotAt(int X, int Y, std::string& URL) {
    if (busy_ || formatting_) return false;
    return sectionList_->UrlAt(MeasureCanvas(), X - kMargin, Y, URL);
}

void TPageViewer::DocMouseMove(int X, int Y) {
    std::string s;
    if (HotSpotAt(X, Y, s))
        scrollBox_->viewport()->setCursor(Qt::PointingHandCursor);
    else
        scrollBox_->viewport()->setCursor(cursor());
    if (s != hotSpotURL_) {
        hotSpotURL_ = s;
        if (OnHotSpotCovered) OnHotSpotCovered(this, s);
    }
}

void TPageViewer::DocMouseDown(int X, int Y) {
    setFocus(Qt::MouseFocusReason);
    std::string s;
    if (HotSpotAt(X, Y, s)) {
        hotSpotURL_ = s;
        try {
            FollowHotSpot();
        } catch (const std::exception&) {
            // A link that cannot be followed leaves the page as it is, without a message.
        }
    }
}

bool TPageViewer::HotSpotClickHandled() {
    bool handled = false;
    if (OnHotSpotClick) OnHotSpotClick(this, hotSpotURL_, handled);
    return handled;
}

void TPageViewer::FollowHotSpot() {
    if (HotSpotClickHandled()) return;
    const TPosition oldPos = Position();
    const links::LinkTarget target =
        links::FollowedTarget(hotSpotURL_, [this](const std::string& name) { return ExpandLinkPath(name); });
    // ScrollToAnchor takes one "#" off the front, so an anchor named "#x" stays "#x".
    if (target.kind == links::LinkKind::ThisPage) {
        if (ScrollToAnchor("#" + target.anchor)) AddToHistory(currentFile_, oldPos);
        return;
    }
    if (target.kind != links::LinkKind::Page) return;
    const auto file = links::ResolveLinkFile(target.file);
    if (!file || *file != currentFile_) {
        try {
            LoadFromFile(target.anchor.empty() ? target.file : target.file + "#" + target.anchor);
        } catch (const platform::EInOutError& e) {
            // The page stays as it was; the owner says why.
            if (OnLinkNotFound) OnLinkNotFound(this, e.what());
        } catch (const std::exception&) {
            // Other failures of a followed link (a parse error after the page was shown) report
            // nothing; the page shows what could be read.
        }
        return;
    }
    if (ScrollToAnchor("#" + target.anchor)) AddToHistory(currentFile_, oldPos);
}

std::string TPageViewer::ExpandLinkPath(const std::string& Name) {
    // The folder of the shown file. A page shown from memory keeps the folder of the file shown
    // before it (its pictures are laid out while that file is still current, and a later layout
    // or the background picture must find them too); a viewer that never read a file uses the
    // book's folder.
    const std::string& file = currentFile_.empty() ? lastFile_ : currentFile_;
    return links::ExpandLinkPath(Name, documentBase_, file.empty() ? platform::files::ProgramDir() : file);
#include "platform/encoding.h"
}

bool TPageViewer::ScrollToAnchor(const std::string& Name) {
    std::string name = Name;
    if (!name.empty() && name[0] == '#') name.erase(0, 1);
    if (name.empty()) return false;
    TSection* section = nullptr;
    const std::string key = platform::AnsiUpperCase(name);
    if (auto it = nameList_.find(key); it != nameList_.end()) {
        section = it->second;
    } else {
        for (const auto& [anchorName, anchorSection] : nameList_)
            if (platform::AnsiUpperCase(anchorName) == key) {
                section = anchorSection;
                break;
            }
    }
    if (!section) return false;
    SetVertPosition(section->DrawY);
    SetHorzPosition(0);
    // The reading caret follows the jump (a search hit, an anchor), so a screen reader reads on
    // from there.
    if (const int start = PageText().SectionStart(section); start >= 0) {
        focusedLink_ = -1;
        caret_ = anchor_ = start;
        NotifyCaret();
    }
    return true;
}

TPosition TPageViewer::Position() {
    const int y = VertPosition();
    int top = 0;
    int index = 0;
    if (sectionList_->FindSectionAt(y, top, index)) return {index, y - top};
    return {};
}

void TPageViewer::SetPosition(TPosition P) {
    if (P.Index < 0 || P.Index >= sectionList_->Count()) return;
    SetVertPosition(sectionList_->HeightBefore(P.Index) + std::max(0, P.Offset));
}

void TPageViewer::AddToHistory(const std::string& OldFile, TPosition OldPos) {
    if (history_.Add(OldFile, OldPos, currentFile_, Position(), historyMaxCount_) && OnHistoryChange)
        OnHistoryChange(this);
}

void TPageViewer::SetHistoryIndex(int V) {
    if (V == history_.Index() || V < 0 || V >= history_.Count()) return;
    history_.StoreCurrent(currentFile_, Position());
    const THistoryEntry entry = history_[V];
    std::exception_ptr parseError;
    if (entry.FileName != currentFile_) {
        const std::string shown = currentFile_;
        try {
            ReadDocument(entry.FileName);
        } catch (...) {
            // A missing file leaves everything as it was; a page read in part is the page shown.
            if (currentFile_ == shown) throw;
            parseError = std::current_exception();
        }
    }
    SetPosition(entry.Position);
    history_.SetIndex(V);
    if (OnHistoryChange) OnHistoryChange(this);
    if (parseError) std::rethrow_exception(parseError);
}

void TPageViewer::BackgroundChanged(TSectionList* Sender) { scrollBox_->SetColor(Sender->Background); }

void TPageViewer::SetViewImages(bool V) {
    if (V == sectionList_->ShowImages) return;
    sectionList_->ShowImages = V;
    const TPosition p = Position();
    FormatDocument();
    SetPosition(p);
    scrollBox_->viewport()->update();
}

void TPageViewer::SetDefBackground(platform::TColor C) {
    defBackground_ = C;
    sectionList_->Background = C;
    scrollBox_->SetColor(C);
}

void TPageViewer::SetBorderStyle(TBorderStyle B) {
    if (B == borderStyle_) return;
    borderStyle_ = B;
    scrollBox_->setFrameShape(B == TBorderStyle::bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
    scrollBox_->viewport()->update();
}

void TPageViewer::SetDefFontName(const std::string& N) {
    const std::string name(platform::Utf8Prefix(N, kMaxFontName));  // characters, not bytes
    if (SameText(name, sectionList_->FontName)) return;
    // The place is read before the fonts change: gaps take their height from the font size.
    const TPosition p = Position();
    defFontName_ = name;
    sectionList_->FontName = name;
    sectionList_->UpdateFonts();
    Relayout(p);
}

void TPageViewer::SetDefFontSize(int S) {
    S = std::max(S, 6);
    const TPosition p = Position();
    defFontSize_ = S;
    sectionList_->FontSize = S;
    sectionList_->UpdateFonts();
    Relayout(p);
}

void TPageViewer::SetDefFontColor(platform::TColor C) {
    defFontColor_ = C;
    sectionList_->FontColor = C;
    sectionList_->UpdateFonts();
    scrollBox_->viewport()->update();
}

void TPageViewer::SetDefHotSpotColor(platform::TColor C) {
    defHotSpotColor_ = C;
    sectionList_->HotSpotColor = C;
    sectionList_->UpdateFonts();
    scrollBox_->viewport()->update();
}

void TPageViewer::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F7 && mods == Qt::NoModifier) {
        SetCaretMode(!caretMode_);
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusedLink_ >= 0) {
        event->accept();
        FollowLink(focusedLink_);
        return;
    }
    if (caretMode_ && CaretKey(event)) {
        event->accept();
        return;
    }
    TViewerKey key;
    switch (event->key()) {
        case Qt::Key_PageUp: key = TViewerKey::PageUp; break;
        case Qt::Key_PageDown: key = TViewerKey::PageDown; break;
        case Qt::Key_End: key = TViewerKey::End; break;
        case Qt::Key_Home: key = TViewerKey::Home; break;
        case Qt::Key_Up: key = TViewerKey::Up; break;
        case Qt::Key_Down: key = TViewerKey::Down; break;
        case Qt::Key_Left: key = TViewerKey::Left; break;
        case Qt::Key_Right: key = TViewerKey::Right; break;
        // Space reads on a screenful, Shift+Space goes back one.
        case Qt::Key_Space:
            if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
                QWidget::keyPressEvent(event);
                return;
            }
            key = event->modifiers().testFlag(Qt::ShiftModifier) ? TViewerKey::PageUp : TViewerKey::PageDown;
            break;
        default:
            if (event->matches(QKeySequence::Copy)) {
                CopyToClipboard();
            } else if (event->matches(QKeySequence::SelectAll)) {
                SelectAll();
            } else if (event->modifiers().testFlag(Qt::ControlModifier) &&
                       (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)) {
                ZoomStep(1);
            } else if (event->modifiers().testFlag(Qt::ControlModifier) && event->key() == Qt::Key_Minus) {
                ZoomStep(-1);
            } else if (event->modifiers().testFlag(Qt::ControlModifier) && event->key() == Qt::Key_0) {
                SetZoom(100);
            } else {
                QWidget::keyPressEvent(event);
                return;
            }
            event->accept();
            return;
    }
    QScrollBar* v = scrollBox_->verticalScrollBar();
    QScrollBar* h = scrollBox_->horizontalScrollBar();
    TScrollState s;
    s.Vertical = v->value();
    s.VRange = v->maximum();
    s.VStep = v->singleStep();
    s.ClientHeight = scrollBox_->ClientHeight();
    s.Horizontal = h->value();
    s.HRange = h->maximum();
    s.HStep = h->singleStep();
    s = ScrollForKey(key, s);
    v->setValue(s.Vertical);
    h->setValue(s.Horizontal);
    event->accept();
}

// --- reading from the keyboard and by assistive technology ----------------------------------

const TPageText& TPageViewer::PageText() {
    if (!pageText_ || pageTextStale_) {
        auto fresh =
            (busy_ || formatting_) ? std::make_unique<TPageText>() : std::make_unique<TPageText>(*sectionList_);
        // A new layout of the same text (a resize, another font) keeps the offsets, links and
        // headings, so what assistive technology holds of the page stays valid.
        const bool same = pageText_ && fresh->Text() == pageText_->Text() &&
                          fresh->Links().size() == pageText_->Links().size() &&
                          fresh->Headings().size() == pageText_->Headings().size();
        pageText_ = std::move(fresh);
        pageTextStale_ = false;
        if (!same) ++generation_;
    }
    return *pageText_;
}

void TPageViewer::PageChanged() {
    const QString old = QString::fromStdU16String(pageText_ ? pageText_->Text() : std::u16string());
    // A new page: new parts, even when its text is the old one's.
    pageText_.reset();
    pageTextStale_ = false;
    focusedLink_ = -1;
    caret_ = anchor_ = 0;
    if (!QAccessible::isActive()) return;
    QAccessibleTextUpdateEvent text(this, 0, old, QString::fromStdU16String(PageText().Text()));
    QAccessible::updateAccessibility(&text);
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    NotifyCaret();
}

void TPageViewer::NotifyCaret() {
    if (!QAccessible::isActive()) return;
    QAccessibleTextCursorEvent event(this, caret_);
    QAccessible::updateAccessibility(&event);
}

void TPageViewer::FocusLink(int Index) {
    const auto& links = PageText().Links();
    if (Index < 0 || Index >= static_cast<int>(links.size())) Index = -1;
    focusedLink_ = Index;
    if (Index >= 0) {
        const auto& link = links[static_cast<std::size_t>(Index)];
        ScrollRangeIntoView(link.Start, link.End);
        caret_ = anchor_ = link.Start;
        if (QAccessible::isActive()) {
            QAccessibleEvent event(this, QAccessible::Focus);
            event.setChild(PageText().PartOfLink(Index));
            QAccessible::updateAccessibility(&event);
        }
    }
    scrollBox_->viewport()->update();
}

bool TPageViewer::TabToLink(bool Forward) {
    // The page is one stop of the window's Tab order, and its links the stops after it: Tab
    // goes from the page to its first link and on, and leaves after the last; Shift+Tab walks
    // back to the page itself and leaves from there.
    const int count = static_cast<int>(PageText().Links().size());
    if (Forward) {
        const int next = focusedLink_ + 1;
        if (next >= count) {
            FocusLink(-1);
            return false;
        }
        FocusLink(next);
        return true;
    }
    if (focusedLink_ < 0) return false;
    FocusLink(focusedLink_ - 1);
    return true;
}

void TPageViewer::FollowLink(int Index) {
    const auto& links = PageText().Links();
    if (Index < 0 || Index >= static_cast<int>(links.size())) return;
    hotSpotURL_ = links[static_cast<std::size_t>(Index)].Url;
    try {
        FollowHotSpot();
    } catch (const std::exception&) {
        // As a click: a link that cannot be followed leaves the page as it is.
    }
}

void TPageViewer::SetCaretMode(bool On) {
    caretMode_ = On;
    if (On) {
        // The caret starts where reading is: the focused link, or the top of the view.
        if (focusedLink_ >= 0) {
            caret_ = PageText().Links()[static_cast<std::size_t>(focusedLink_)].Start;
        } else {
            QRect r;
            if (!(RangeRect(caret_, caret_ + 1, r) && r.bottom() >= 0 && r.top() < scrollBox_->ClientHeight()))
                caret_ = std::max(0, OffsetAtViewport(QPoint(0, 0)));
        }
        anchor_ = caret_;
        NotifyCaret();
    }
    scrollBox_->viewport()->update();
}

int TPageViewer::SelectionStart() {
    if (!HasSelection()) return caret_;
    return std::min(PageText().OffsetOf(selFrom_), PageText().OffsetOf(selTo_));
}

int TPageViewer::SelectionEnd() {
    if (!HasSelection()) return caret_;
    return std::max(PageText().OffsetOf(selFrom_), PageText().OffsetOf(selTo_));
}

void TPageViewer::SetCaretOffset(int Offset, bool Extend) {
    caret_ = std::clamp(Offset, 0, PageText().Length());
    if (!Extend) anchor_ = caret_;
    // The caret's selection is the page's selection, the one that is copied.
    if (anchor_ != caret_) {
        selFrom_ = PageText().PosOf(anchor_);
        selTo_ = PageText().PosOf(caret_);
        SelectionChanged();
    } else if (HasSelection()) {
        ClearSelection();
    }
    focusedLink_ = -1;
    ScrollRangeIntoView(caret_, caret_ + 1);
    scrollBox_->viewport()->update();
    NotifyCaret();
    if (Extend && QAccessible::isActive()) {
        QAccessibleTextSelectionEvent event(this, SelectionStart(), SelectionEnd());
        QAccessible::updateAccessibility(&event);
    }
}

void TPageViewer::SetSelection(int Start, int End) {
    const int length = PageText().Length();
    anchor_ = std::clamp(Start, 0, length);
    caret_ = std::clamp(End, 0, length);
    selFrom_ = PageText().PosOf(anchor_);
    selTo_ = PageText().PosOf(caret_);
    if (anchor_ == caret_)
        ClearSelection();
    else
        SelectionChanged();
    scrollBox_->viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent event(this, SelectionStart(), SelectionEnd());
        QAccessible::updateAccessibility(&event);
    }
}

bool TPageViewer::RangeRect(int Start, int End, QRect& Rect) {
    if (busy_ || formatting_) return false;
    const TPageText& text = PageText();
    platform::Rect box{};
    if (!text.RangeBox(MeasureCanvas(), Start, End, box)) return false;
    // Document pixels to the viewport's, through the zoom and the scroll position.
    const double scale = Scale();
    const int h = scrollBox_->horizontalScrollBar()->value();
    const int v = scrollBox_->verticalScrollBar()->value();
    const int left = static_cast<int>(std::floor((box.left + kMargin) * scale)) - h;
    const int right = static_cast<int>(std::ceil((std::max(box.left, box.right) + kMargin) * scale)) - h;
    const int top = static_cast<int>(std::floor(box.top * scale)) - v;
    const int bottom = static_cast<int>(std::ceil(box.bottom * scale)) - v;
    Rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    return true;
}

int TPageViewer::OffsetAtViewport(const QPoint& Point) {
    if (busy_ || formatting_) return -1;
    const TPageText& text = PageText();
    return text.OffsetAt(MeasureCanvas(), DocX(Point.x()) - kMargin, DocY(Point.y()));
}

void TPageViewer::ScrollRangeIntoView(int Start, int End) {
    // A caret after the last character is shown by that character.
    const int length = PageText().Length();
    if (Start >= length) {
        Start = length - 1;
        End = length;
    }
    QRect r;
    if (!RangeRect(Start, std::max(End, Start + 1), r)) return;
    // The rectangle is in viewport pixels, as the scroll bars count.
    QScrollBar* vbar = scrollBox_->verticalScrollBar();
    QScrollBar* hbar = scrollBox_->horizontalScrollBar();
    const int height = scrollBox_->ClientHeight();
    if (r.top() < 0)
        vbar->setValue(vbar->value() + r.top());
    else if (r.bottom() >= height)
        vbar->setValue(vbar->value() + std::min(r.top(), r.bottom() - height + 1));
    const int width = scrollBox_->ClientWidth();
    if (r.left() < 0)
        hbar->setValue(hbar->value() + r.left() - kMargin);
    else if (r.right() >= width)
        hbar->setValue(hbar->value() + r.right() - width + kMargin);
}

// The arrows move the caret by character and line, Home and End to the ends of the line (with
// Ctrl, of the page); with Shift the selection follows.
bool TPageViewer::CaretKey(QKeyEvent* event) {
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const TPageText& text = PageText();
    int lineStart = 0;
    int lineEnd = 0;
    const bool onLine = text.LineAt(std::min(caret_, text.Length() - 1), lineStart, lineEnd);
    // The line next to the caret's, at the caret's x.
    auto verticalMove = [&](bool down) {
        if (!onLine) return caret_;
        const int target = down ? lineEnd : lineStart - 1;
        if (target < 0 || target >= text.Length()) return down ? text.Length() : 0;
        QRect here;
        QRect there;
        int s = 0;
        int e = 0;
        if (!RangeRect(caret_, caret_ + 1, here) || !text.LineAt(target, s, e) || !RangeRect(s, s + 1, there))
            return target;
        const int found = OffsetAtViewport(QPoint(here.left(), there.top() + 1));
        return found < 0 ? target : found;
    };
    int to = caret_;
    switch (event->key()) {
        case Qt::Key_Left: to = caret_ - 1; break;
        case Qt::Key_Right: to = caret_ + 1; break;
        case Qt::Key_Up: to = verticalMove(false); break;
        case Qt::Key_Down: to = verticalMove(true); break;
        case Qt::Key_Home: to = ctrl || !onLine ? 0 : lineStart; break;
        case Qt::Key_End:
            if (ctrl || !onLine) {
                to = text.Length();
            } else {
                // The end of what the line shows, before the separators that follow a block.
                to = lineEnd;
                const std::u16string& t = text.Text();
                while (to > lineStart &&
                       (t[static_cast<std::size_t>(to - 1)] == u'\n' || t[static_cast<std::size_t>(to - 1)] == u'\t'))
                    --to;
            }
            break;
        default: return false;
    }
    SetCaretOffset(to, extend);
    return true;
}

void TPageViewer::PaintFocus(QPainter& painter) {
    // Without a focused link or a caret nothing is drawn, and the page's text (a walk of the whole
    // page after each layout) is not needed.
    const bool showsCaret = caretMode_ && hasFocus();
    if (focusedLink_ < 0 && !showsCaret) return;
    const TPageText& text = PageText();
    auto eachLine = [&](int start, int end, const auto& paint) {
        for (int s = start; s < end;) {
            int ls = 0;
            int le = 0;
            if (!text.LineAt(s, ls, le) || le <= s) break;
            QRect r;
            if (RangeRect(s, std::min(end, le), r)) paint(r);
            s = le;
        }
    };
    const QColor ink = platform::qt::ToQColor(sectionList_->FontColor);
    if (focusedLink_ >= 0 && focusedLink_ < static_cast<int>(text.Links().size())) {
        const auto& link = text.Links()[static_cast<std::size_t>(focusedLink_)];
        painter.save();
        painter.setPen(QPen(ink, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        eachLine(link.Start, link.End, [&](const QRect& r) { painter.drawRect(r.adjusted(-1, 0, 1, 0)); });
        painter.restore();
    }
    if (showsCaret) {
        QRect r;
        const bool atEnd = caret_ >= text.Length();
        if (RangeRect(atEnd ? caret_ - 1 : caret_, atEnd ? caret_ : caret_ + 1, r)) {
            const int x = atEnd ? r.right() + 1 : r.left();
            painter.fillRect(QRect(x, r.top(), 2, r.height()), ink);
        }
    }
}

bool TPageViewer::focusNextPrevChild(bool next) {
    // Inside the page, Tab goes from link to link before it leaves the page.
    if (hasFocus() && TabToLink(next)) return true;
    return QWidget::focusNextPrevChild(next);
}

void TPageViewer::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Coming back with Shift+Tab, the last link is the first stop.
    if (event->reason() == Qt::BacktabFocusReason && focusedLink_ < 0)
        FocusLink(static_cast<int>(PageText().Links().size()) - 1);
    scrollBox_->viewport()->update();
}
// --- selecting and copying ---------------------------------------------------------------------

TTextPos TPageViewer::TextPosAtPoint(int X, int Y) {
    return htmlengine::TextPosAt(MeasureCanvas(), TextBoxes(), X - kMargin, Y);
}

void TPageViewer::DocSelectPress(int X, int Y) {
    setFocus(Qt::MouseFocusReason);
    std::string url;
    pressedOnLink_ = HotSpotAt(X, Y, url);
    pressed_ = true;
    dragging_ = false;
    pressX_ = X;
    pressY_ = Y;
    if (busy_ || formatting_) return;
    const bool had = HasSelection();
    selFrom_ = selTo_ = TextPosAtPoint(X, Y);
    if (had) scrollBox_->viewport()->update();
}

void TPageViewer::DocSelectDrag(int X, int Y) {
    if (!pressed_ || busy_ || formatting_) return;
    if (!dragging_) {
        const int d = QApplication::startDragDistance();
        if (std::abs(X - pressX_) * Scale() < d && std::abs(Y - pressY_) * Scale() < d) return;
        dragging_ = true;
    }
    const TTextPos to = TextPosAtPoint(X, Y);
    if (to == selTo_) return;
    selTo_ = to;
    scrollBox_->viewport()->update();
}

void TPageViewer::DocSelectRelease(int X, int Y) {
    if (!pressed_) return;
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        SelectionChanged();
        return;
    }
    // A click: on a link it follows the link, as a press of any other button does.
    if (pressedOnLink_) DocMouseDown(X, Y);
}

void TPageViewer::DocSelectWord(int X, int Y) {
    if (busy_ || formatting_ || TextBoxes().empty()) return;
    std::string url;
    if (HotSpotAt(X, Y, url)) return;  // the first click of it followed the link already
    std::tie(selFrom_, selTo_) = WordAt(TextBoxes(), TextPosAtPoint(X, Y));
    pressed_ = false;
    SelectionChanged();
}

void TPageViewer::SelectAll() {
    std::tie(selFrom_, selTo_) = WholeText(TextBoxes());
    SelectionChanged();
}

void TPageViewer::ClearSelection() {
    selFrom_ = selTo_ = {};
    scrollBox_->viewport()->update();
}

const std::vector<TTextBox>& TPageViewer::TextBoxes() const {
    if (textBoxesStale_ && !busy_ && !formatting_) {
        textBoxes_ = htmlengine::TextBoxes(*sectionList_);
        textBoxesStale_ = false;
    }
    return textBoxes_;
}

std::string TPageViewer::SelectedText() const {
    if (!HasSelection()) return {};
    return htmlengine::SelectedText(TextBoxes(), selFrom_, selTo_);
}

void TPageViewer::CopyToClipboard() {
    if (!HasSelection()) return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(SelectedText()), QClipboard::Clipboard);
}

void TPageViewer::SelectionChanged() {
    scrollBox_->viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent event(this, SelectionStart(), SelectionEnd());
        QAccessible::updateAccessibility(&event);
    }
    // The desktop's selection follows, so a middle click elsewhere pastes it.
    if (HasSelection() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(QString::fromStdString(SelectedText()), QClipboard::Selection);
}

// --- zoom -----------------------------------------------------------------------------------------

void TPageViewer::SetZoom(int Percent) {
    Percent = std::clamp(Percent, ZoomSteps().front(), ZoomSteps().back());
    if (Percent == zoom_) {
        if (OnZoomChange) OnZoomChange(this, zoom_);
        return;
    }
    const TPosition p = Position();
    const int horizontal = HorzPosition();
    zoom_ = Percent;
    if (!busy_ && !formatting_) {
        FormatDocument();
        SetPosition(p);
        SetHorzPosition(horizontal);
    }
    scrollBox_->viewport()->update();
    if (OnZoomChange) OnZoomChange(this, zoom_);
}

void TPageViewer::ZoomStep(int Direction) { SetZoom(NextZoom(zoom_, Direction)); }

int TPageViewer::Print(int FromPage, int ToPage) { return Print(FromPage, ToPage, Printer()); }

int TPageViewer::Print(int FromPage, int ToPage, QPrinter& printer) {
    if (printer.docName().isEmpty()) printer.setDocName(platform::qt::ToQString(DocumentTitle()));
    printer.setCreator(QStringLiteral("Pagivox"));
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // A PDF file is made in memory and then written with every write checked: Qt's own file
        // writing says nothing of a full disk (the cut file would look whole) and, for a file
        // it cannot open, only that the painter did not start. The user needs the file and why.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        int printed = 0;
        {
            QPdfWriter writer(&buffer);
            writer.setPdfVersion(printer.pdfVersion());
            writer.setResolution(printer.resolution());
            writer.setPageLayout(printer.pageLayout());
            writer.setTitle(printer.docName());
            printed = Print(FromPage, ToPage, writer);
        }
        const QByteArray& bytes = buffer.data();
        const std::string file = printer.outputFileName().toStdString();
        std::string error;
        if (!platform::WriteOutputFile(
                file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error))
            throw platform::EInOutError(error);
        return printed;
    }
    return PrintPages(FromPage, ToPage, printer, printer.pageRect(QPrinter::DevicePixel));
}

int TPageViewer::Print(int FromPage, int ToPage, QPdfWriter& writer) {
    if (writer.title().isEmpty()) writer.setTitle(platform::qt::ToQString(DocumentTitle()));
    writer.setCreator(QStringLiteral("Pagivox"));
    return PrintPages(FromPage, ToPage, writer, writer.pageLayout().paintRectPixels(writer.resolution()));
}

int TPageViewer::PrintPages(int FromPage, int ToPage, QPagedPaintDevice& printer, const QRectF& page) {
    std::unique_ptr<TSectionList> printList = sectionList_->CreateCopy();
    printList->Printing = true;
    printList->OnBitmapRequest = OnBitmapRequest;
    printList->SetFonts(defFontName_, defFontSize_, platform::clBlack, platform::clBlack, platform::clWhite);
    printList->Background = platform::clWhite;

    // The job is open from here; the painter ends it on every way out, the error path included.
    QPainter painter;
    if (!painter.begin(&printer)) throw platform::EInOutError("Can't start the print job");
    auto canvas = MakePaintCanvas(painter, fixedMetrics_);

    // One document pixel is one screen pixel (96 per inch) on paper too; the canvas maps them
    // to the printer's resolution.
    const double dpiX = printer.logicalDpiX() > 0 ? printer.logicalDpiX() : 96;
    const double dpiY = printer.logicalDpiY() > 0 ? printer.logicalDpiY() : 96;
    const int width = static_cast<int>(page.width() * 96 / dpiX) - 2 * kMargin;
    const int pageHeight = static_cast<int>(page.height() * 96 / dpiY);
    int maxWidth = 0;
    printList->DoLayOut(*canvas, 0, width, maxWidth);
    ShowLayoutErrors(*printList);

    bool first = true;
    const int printed = PrintBands(
        pageHeight, FromPage, ToPage,
        [&](int y, int& lineTop) {
            int index = 0;
            return printList->FindLineTop(y, lineTop, index) != nullptr;
        },
        [&](const TPrintBand& band) {
            // The break after the last page is left out: it would only add an empty sheet.
            if (!first) printer.newPage();
            first = false;
            printList->PrintClip = band.Clip;
            painter.save();
            painter.translate(0, -band.Top);
            // Nothing below the band reaches this sheet; it starts the next one.
            painter.setClipRect(QRect(0, band.Top, width + 2 * kMargin, band.Bottom - band.Top));
            printList->Paint(*canvas, platform::Rect{0, band.Top, width + 2 * kMargin, band.Bottom}, width, kMargin, 0);
            painter.restore();
        });
    canvas.reset();
    painter.end();
    return printed;
}

QPrinter& Printer() {
    // Never destroyed: it must not outlive the application object in a static destructor.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

}  // namespace htmlengine
