#pragma once
// The list of documents a viewer has shown, most recent first, each with the place it was left.
// Kept apart from the widget so its rules can be exercised without a window.
#include <cstdint>
#include <string>
#include <vector>

namespace htmlengine {

// Where the view stands in a document: the block at the top of the view and the distance in
// pixels from that block's top down to the top of the view. It survives a new layout, because a
// block keeps its index when the width or the fonts change. The offset is a full int so tall
// blocks keep it (the 16-bit packing would lose everything above 65535).
struct TPosition {
    int Index = 0;
    int Offset = 0;
    bool operator==(const TPosition&) const = default;
};

struct THistoryEntry {
    std::string FileName;
    TPosition Position;
    bool operator==(const THistoryEntry&) const = default;
};

class TViewerHistory {
public:
    const std::vector<THistoryEntry>& Entries() const { return entries_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    const THistoryEntry& operator[](int i) const { return entries_[static_cast<std::size_t>(i)]; }
    int Index() const { return index_; }

    void Clear() {
        entries_.clear();
        index_ = 0;
    }

    // Records a move from (oldFile, oldPos) to (currentFile, currentPos). The place left is stored
    // in the entry being shown, the entries that had been gone back over are dropped, and the new
    // place becomes entry 0; the oldest entry goes once there are more than maxCount. Answers
    // whether the history changed (nothing is recorded with maxCount <= 0 or without a move).
    bool Add(const std::string& oldFile, TPosition oldPos, const std::string& currentFile, TPosition currentPos,
             int maxCount);

    // Stores the place being left in the entry now shown (before moving to another entry).
    void StoreCurrent(const std::string& file, TPosition pos);
    void SetIndex(int index) { index_ = index; }

private:
    std::vector<THistoryEntry> entries_;
    int index_ = 0;
};

}  // namespace htmlengine
