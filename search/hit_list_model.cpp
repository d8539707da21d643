/*
 * Shows search hits as a two-level tree, page rows with their hits beneath, and paints each hit's
 * snippet with the found word in bold. Hits are kept in one flat list in arrival order; each group
 * records where its page's run starts and how many hits it has, so rows and hit numbers convert by
 * simple arithmetic. Reset empties everything for a new search, then Append adds batches as they
 * come. Snippets are made only when a view asks for a row's data, from page text read on demand,
 * and both are cached. The delegate gets all it needs through the model's roles.
 */
#include "search/hit_list_model.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "book/strings.h"
#include "book/text_ids.h"
#include "platform/qt/qt_platform.h"

namespace pagivox::search {

namespace {
// Pages whose shown text is kept: enough for the rows of a screen, which span few pages.
constexpr std::size_t kShownPagesKept = 8;
// Snippets kept: many screens of rows, a small part of a list of 100,000 hits.
constexpr std::size_t kSnippetsKept = 4096;
// Page rows have internal id 0; a hit row has its page's group index + 1.
constexpr quintptr kPageRow = 0;
}  // namespace

HitListModel::HitListModel(QObject* parent) : QAbstractItemModel(parent) {}
HitListModel::~HitListModel() = default;

void HitListModel::Reset(const std::string& folder, std::size_t wordLength, std::vector<std::string> titles) {
    Reset(std::make_shared<const PageFolder>(folder), wordLength, std::move(titles));
}

// The page folder may be null: rows still appear, but their snippets stay empty. The caches must
// go with the hits, because snippets are keyed by hit number and page texts by file number, and
// both mean something else in the next search.
void HitListModel::Reset(std::shared_ptr<const PageFolder> pages, std::size_t wordLength,
                         std::vector<std::string> titles) {
    beginResetModel();
    hits_.clear();
    groups_.clear();
    groupOfHit_.clear();
    snippets_.clear();
    shown_.clear();
    wordLength_ = wordLength;
    titles_ = std::move(titles);
    pages_ = std::move(pages);
    endResetModel();
}

// Expects the hits of a page to be adjacent, also across calls: a batch may go on with the last
// page, but a page that returns after another one gets a second group. Existing hit numbers never
// shift, so cached snippets stay valid.
void HitListModel::Append(std::span<const Hit> hits) {
    std::size_t i = 0;
    // The last page's further hits, as rows of its group.
    if (!groups_.empty()) {
        while (i < hits.size() && hits[i].page == groups_.back().page) ++i;
        if (i > 0) {
            const int g = static_cast<int>(groups_.size()) - 1;
            Group& group = groups_.back();
            const QModelIndex row = createIndex(g, 0, kPageRow);
            // The range is inclusive and given before the data changes: with 3 hits present and 2
            // more coming, rows 3 to 4.
            beginInsertRows(row, group.count, group.count + static_cast<int>(i) - 1);
            hits_.insert(hits_.end(), hits.begin(), hits.begin() + static_cast<long>(i));
            groupOfHit_.insert(groupOfHit_.end(), i, g);
            group.count += static_cast<int>(i);
            endInsertRows();
            // The page row's own text includes the hit count, so it has to be redrawn too.
            emit dataChanged(row, row);
        }
    }
    // Also ends the call for an empty batch; going on would announce an insertion of zero rows,
    // which Qt does not accept.
    if (i == hits.size()) return;
    // Every new page at once.
    int newGroups = 0;
    // Counted in advance because the insertion must be announced with its final size: pages 7, 7,
    // 9 give two new rows. The hits below them need no announcement of their own, as they arrive
    // with their new parents.
    for (std::size_t k = i; k < hits.size(); ++k)
        if (k == i || hits[k].page != hits[k - 1].page) ++newGroups;
    const int firstGroup = static_cast<int>(groups_.size());
    beginInsertRows({}, firstGroup, firstGroup + newGroups - 1);
    hits_.reserve(hits_.size() + hits.size() - i);
    groupOfHit_.reserve(groupOfHit_.size() + hits.size() - i);
    for (std::size_t k = i; k < hits.size(); ++k) {
        // The first remaining hit opens a group without a look at its predecessor, which may not
        // exist.
        if (k == i || hits[k].page != hits[k - 1].page)
            groups_.push_back({hits[k].page, static_cast<int>(hits_.size()), 0});
        hits_.push_back(hits[k]);
        groupOfHit_.push_back(static_cast<int>(groups_.size()) - 1);
        ++groups_.back().count;
    }
    endInsertRows();
}

// With groups of 3 and 2 hits, hit 4 lies in group 1, which starts at 3, so it becomes row 1 with
// internal id 2. HitOfIndex reverses this: group 2 - 1, start 3 plus row 1.
QModelIndex HitListModel::IndexOfHit(int index) const {
    if (index < 0 || index >= HitCount()) return {};
    const int g = groupOfHit_[static_cast<std::size_t>(index)];
    return createIndex(index - groups_[static_cast<std::size_t>(g)].first, 0, static_cast<quintptr>(g) + 1);
}

// A page row answers with its first hit, unlike HitIndexRole in data(), which gives -1 for it.
int HitListModel::HitOfIndex(const QModelIndex& index) const {
    if (!index.isValid()) return -1;
    if (index.internalId() == kPageRow) return groups_[static_cast<std::size_t>(index.row())].first;
    return groups_[static_cast<std::size_t>(index.internalId() - 1)].first + index.row();
}

QModelIndex HitListModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) {
        if (row >= static_cast<int>(groups_.size())) return {};
        return createIndex(row, 0, kPageRow);
    }
    if (parent.internalId() != kPageRow) return {};
    const Group& group = groups_[static_cast<std::size_t>(parent.row())];
    if (row >= group.count) return {};
    return createIndex(row, 0, static_cast<quintptr>(parent.row()) + 1);
}

// The internal id alone identifies the parent, since a group's index is also its top-level row.
QModelIndex HitListModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kPageRow) return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kPageRow);
}

int HitListModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(groups_.size());
    if (parent.internalId() != kPageRow) return 0;
    return groups_[static_cast<std::size_t>(parent.row())].count;
}

int HitListModel::columnCount(const QModelIndex&) const { return 1; }

// Keeps the least recently used page at the front: a page found is moved to the back, and the
// front one is dropped when the list is full. The pointer is owned by the cache, so use it before
// asking for another page. Null means the page has no file or cannot be read.
const ShownText* HitListModel::ShownOf(int page) const {
    for (auto it = shown_.begin(); it != shown_.end(); ++it)
        if (it->first == page) {
            auto entry = *it;
            shown_.erase(it);
            shown_.push_back(entry);
            return entry.second.get();
        }
    std::string bytes;
    auto path = pages_ ? pages_->PathOf(page) : std::nullopt;
    if (!path || !ReadWholeFile(*path, bytes)) return nullptr;
    if (shown_.size() >= kShownPagesKept) shown_.pop_front();
    shown_.emplace_back(page, std::make_shared<ShownText>(ShownTextOfPage(bytes)));
    return shown_.back().second.get();
}

// The reference lasts only until a later call clears the cache. A page that cannot be read leaves
// an empty snippet, which is cached as well, so the file is not tried again for each repaint.
const Snippet& HitListModel::SnippetOf(int index) const {
    auto found = snippets_.find(index);
    if (found != snippets_.end()) return found->second;
    const Hit& hit = hits_[static_cast<std::size_t>(index)];
    // Cleared before the new entry goes in, so the reference returned below is never to a snippet
    // just thrown away.
    if (snippets_.size() >= kSnippetsKept) snippets_.clear();
    Snippet snippet;
    if (const ShownText* shown = ShownOf(hit.page))
        snippet = MakeSnippet(*shown, hit.offset, hit.length ? hit.length : wordLength_);
    return snippets_.emplace(index, std::move(snippet)).first->second;
}

QVariant HitListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (index.internalId() == kPageRow) {
        const Group& group = groups_[static_cast<std::size_t>(index.row())];
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole: {
                // Titles sit one place after the file number: page 4 takes titles_[5] and is shown
                // as number 5. A missing title leaves the part before the slash empty.
                const std::size_t t = static_cast<std::size_t>(group.page) + 1;
                const std::string title = t < titles_.size() ? titles_[t] : std::string();
                return platform::qt::ToQString(title + " / " + shell::LoadText(texts::kTextPageNo) +
                                               std::to_string(group.page + 1)) +
                       QStringLiteral("  (%1)").arg(group.count);
            }
            case HitIndexRole: return -1;
            default: return {};
        }
    }
    const int hit = HitOfIndex(index);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole: return QString::fromStdString(SnippetOf(hit).text);
        case HitIndexRole: return hit;
        case SnippetAtRole: return static_cast<int>(SnippetOf(hit).at);
        case SnippetLengthRole: return static_cast<int>(SnippetOf(hit).length);
        default: return {};
    }
}

// The style first draws the item without its text, which gives the background and selection, and
// the text is then drawn over it by hand because one item needs two fonts.
void HitListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int hit = index.data(HitListModel::HitIndexRole).toInt();
    if (hit < 0) opt.font.setBold(true);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(2, 0, -2, 0);
    painter->save();
    painter->setClipRect(area);
    const QPalette::ColorRole ink = (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    painter->setPen(opt.palette.color(QPalette::Normal, ink));
    // For a page row this font is already bold, set above.
    QFont plain = opt.font;
    if (hit < 0) {
        painter->setFont(plain);
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(plain).elidedText(text, Qt::ElideRight, area.width()));
        painter->restore();
        return;
    }
    // The text as three runs, the hit's own in bold; positions are characters, not UTF-16 units.
    const int at = index.data(HitListModel::SnippetAtRole).toInt();
    const int length = index.data(HitListModel::SnippetLengthRole).toInt();
    const std::u32string chars = text.toStdU32String();
    // The start is clamped because substr throws when it lies past the end; a count that is too
    // long is simply cut.
    auto part = [&](std::size_t from, std::size_t count) {
        return QString::fromStdU32String(chars.substr(std::min(from, chars.size()), count));
    };
    QFont bold = plain;
    bold.setBold(true);
    QString runs[3] = {part(0, static_cast<std::size_t>(at)),
                       part(static_cast<std::size_t>(at), static_cast<std::size_t>(length)),
                       part(static_cast<std::size_t>(at + length), std::u32string::npos)};
    // In a narrow list the text before the hit gives way from its start, so the hit stays in view
    // a little left of the middle.
    const QFontMetrics plainMetrics(plain);
    // Two fifths of what the bold word leaves free: in an area 300 wide with a word of 50, the
    // text before it may take 100.
    const int room = (area.width() - QFontMetrics(bold).horizontalAdvance(runs[1])) * 2 / 5;
    if (room > 0 && plainMetrics.horizontalAdvance(runs[0]) > room)
        runs[0] = plainMetrics.elidedText(runs[0], Qt::ElideLeft, room);
    int x = area.left();
    // Each run starts where the previous one ended, measured in its own font, and runs beyond the
    // right edge are skipped.
    for (int r = 0; r < 3 && x < area.right(); ++r) {
        const QFont& font = r == 1 ? bold : plain;
        painter->setFont(font);
        const QFontMetrics metrics(font);
        painter->drawText(QRect(x, area.top(), area.right() - x, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          runs[r]);
        x += metrics.horizontalAdvance(runs[r]);
    }
    painter->restore();
}

}  // namespace pagivox::search
