/*
 * Keeps visited places newest first, with index_ marking the one shown, so a new move drops the
 * entries before it.
 */
#include "viewer/viewerhistory.h"

namespace htmlengine {

bool TViewerHistory::Add(const std::string& oldFile, TPosition oldPos, const std::string& currentFile,
                         TPosition currentPos, int maxCount) {
    if (maxCount <= 0) return false;
    if (oldFile == currentFile && oldPos == currentPos) return false;
    if (!entries_.empty()) {
        // SetIndex takes any value, so one outside the list falls back to 0 here.
        if (index_ < 0 || index_ >= Count()) index_ = 0;
        entries_[static_cast<std::size_t>(index_)] = {oldFile, oldPos};
        // With index_ 2, entries 0 and 1 go and the place just left becomes the front.
        entries_.erase(entries_.begin(), entries_.begin() + index_);
    }
    index_ = 0;
    entries_.insert(entries_.begin(), {currentFile, currentPos});
    // maxCount may have been lowered since the last move, so trim until it holds.
    while (Count() > maxCount) entries_.pop_back();
    return true;
}

void TViewerHistory::StoreCurrent(const std::string& file, TPosition pos) {
    if (index_ >= 0 && index_ < Count()) entries_[static_cast<std::size_t>(index_)] = {file, pos};
}

}  // namespace htmlengine
