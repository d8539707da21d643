#pragma once
// The results list of the search window: one row per page with hits (its title, number and hit
// count), and under it one row per hit with the text around it. Hits are appended while the search
// runs; a hit's snippet is made only when its row is asked for, from the page file read again (the
// shown text of the last few pages is kept), so a list of 100,000 hits costs its hits and nothing
// more until it is scrolled.
#include <QAbstractItemModel>
#include <QStyledItemDelegate>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "search/core/snippet.h"
#include "search/core/word_search.h"

namespace pagivox::search {

class HitListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        HitIndexRole = Qt::UserRole + 1,  // the hit's place among all hits (-1 for a page row)
        SnippetAtRole,                    // where the hit stands in the snippet, in characters
        SnippetLengthRole,
    };

    explicit HitListModel(QObject* parent = nullptr);
    ~HitListModel() override;

    // A new, empty list for the pages in `folder` found with a word of `wordLength` bytes (the
    // length of a hit that records none). `titles` are the book's titles (item k: page number k).
    void Reset(const std::string& folder, std::size_t wordLength, std::vector<std::string> titles);
    // The same with the folder's pages listed already (by the search, away from the interface
    // thread; none yet: the snippets wait for SetPages).
    void Reset(std::shared_ptr<const PageFolder> pages, std::size_t wordLength, std::vector<std::string> titles);
    void SetPages(std::shared_ptr<const PageFolder> pages) { pages_ = std::move(pages); }
    const std::shared_ptr<const PageFolder>& Pages() const { return pages_; }
    // Appends hits, in page order after those already held: the rows of the last page's further
    // hits, then the rows of all the new pages, each as one insertion however many hits it has.
    void Append(std::span<const Hit> hits);

    int HitCount() const { return static_cast<int>(hits_.size()); }
    const Hit& HitAt(int index) const { return hits_[static_cast<std::size_t>(index)]; }
    // The row of hit `index`, for selecting it.
    QModelIndex IndexOfHit(int index) const;
    // The hit a row stands for (a page row: its first hit); -1 for none.
    int HitOfIndex(const QModelIndex& index) const;
    // The snippet of hit `index` (read and made now if it is not yet); the reference holds until
    // the next call.
    const Snippet& SnippetOf(int index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Group {
        int page;   // file number
        int first;  // index of its first hit
        int count;
    };
    const ShownText* ShownOf(int page) const;

    std::vector<Hit> hits_;
    std::vector<Group> groups_;
    std::vector<int> groupOfHit_;
    std::size_t wordLength_ = 0;
    std::vector<std::string> titles_;
    std::shared_ptr<const PageFolder> pages_;
    // The snippets made last; when there are too many the cache starts again (they are made anew
    // from the shown text when a row is asked for again).
    mutable std::unordered_map<int, Snippet> snippets_;
    // The shown text of the pages read last, most recent at the back.
    mutable std::deque<std::pair<int, std::shared_ptr<ShownText>>> shown_;
};

// Draws a hit row with the hit in bold, and a page row in bold.
class HitListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace pagivox::search
