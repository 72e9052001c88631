// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/diskcontentmodel.h"

#include "editors/diskproperties.h"
#include "formats/disk/commondiskimage.h"

#include <algorithm>

namespace {

// Each unit number in a description is four bytes long.
constexpr std::size_t kUnitNumberSize = 4;

// The units after the zero byte of a description: 32-bit little-endian numbers.
std::vector<std::int32_t> UnitsOf(const std::string& text, std::string& name) {
    std::vector<std::int32_t> units;
    // The name is the text before the first zero byte, or the whole text when there is none; in
    // that case there are no units. Trailing bytes fewer than four are ignored. For example, "AB",
    // 0, 05 00 00 00, 01 01 00 00 gives the name "AB" and the units 5 and 257.
    std::size_t zero = text.find('\0');
    name = text.substr(0, zero);
    if (zero == std::string::npos) return units;
    for (std::size_t at = zero + 1; at + kUnitNumberSize <= text.size(); at += kUnitNumberSize) {
        std::uint32_t value = 0;
        for (std::size_t b = 0; b < kUnitNumberSize; ++b)
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + b]))
                     << (8 * b);
        units.push_back(static_cast<std::int32_t>(value));
    }
    return units;
}

TByteArea Area(std::int64_t start, std::int64_t count, TByteColor cell, TByteColor text) {
    TByteArea area;
    area.Start = start;
    area.Count = count;
    area.CellColor = cell;
    area.TextColor = text;
    return area;
}

} // namespace

std::string BlockContentCaption(int unit) {
    return "Block no. " + std::to_string(unit) + " ...";
}

// Resets every field to its empty state, so Appearance reports dbnone and every row lookup is out
// of range until the next Fill.
void TDiskContentModel::Clear() {
    filled_ = false;
    image_ = nullptr;
    rows_.clear();
    fixedAreas_.clear();
    sectionUnits_.clear();
    used_ = TBinaryArray();
    reserved_ = 0;
    last_ = -1;
    blockCount_ = 0;
    unitSize_ = 0;
    selectedRow_ = -1;
    reservedHighlight_ = false;
}

bool TDiskContentModel::Fill(const Tcommondiskimage& image) {
    using namespace diskcolors;
    // Clearing first means a failed Fill leaves an empty model with no image pointer.
    Clear();
    std::vector<std::uint8_t> directory = image.GetDirectoryData();
    if (directory.empty()) return false;
    image_ = &image;
    reserved_ = image.ReservedBlocks();
    last_ = image.TotalBlocks() - 1;
    unitSize_ = image.BlockSize();
    blockCount_ = std::max(0, image.TotalBlocks());
    int entrySize = image.DirectoryEntrySize();

    Tdisksections directorySections = image.DirectorySections();
    Tdisksections reservedSections = image.ReservedSections();
    // Byte areas for slots in the dssNotUsed state are placed only when the directory is a single
    // section, at slot index times entry size from that section's start.
    if (directorySections.size() == 1)
        for (int i = 0; i < image.DirectoryEntries(); ++i)
            if (image.SlotState(i) == dssNotUsed)
                fixedAreas_.push_back(
                    Area(directorySections[0].start + static_cast<std::int64_t>(i) * entrySize,
                         entrySize, kPurple, kWhite));
    for (const Tdisksection& section : directorySections) {
        fixedAreas_.push_back(Area(section.start, section.size, kYellow, kBlack));
        // The units of directory and reserved sections are remembered so that Appearance shows
        // them as reserved even at or above reserved_.
        sectionUnits_.emplace_back(section.firstBlock, section.blockCount);
    }
    for (const Tdisksection& section : reservedSections) {
        fixedAreas_.push_back(Area(section.start, section.size, kRed, kWhite));
        sectionUnits_.emplace_back(section.firstBlock, section.blockCount);
    }

    used_ = TBinaryArray(0, blockCount_ - 1);
    for (int slot = 0; slot < image.DirectoryEntries(); ++slot) {
        TDiskContentRow row;
        row.state = image.SlotState(slot);
        TDirectoryEntryDescription description = image.DescribeEntry(directory, slot);
        std::string name;
        row.units = UnitsOf(description.text, name);
        row.live = description.live;
        if (row.state == dssNotUsed) {
            row.caption = "<reserved>";
        } else if (row.state == dssFree) {
            row.caption = "<empty>";
        } else {
            row.caption = name;
            // A continuation extent gets a 1-based number: at extent 1, a preceding row with the
            // same plain name is renamed "(1)" and this row becomes "(2)"; extent 2 gives "(3)".
            // rows_ is not empty at this point because every earlier slot pushed a row.
            if (description.extent > 0) {
                if (description.extent == 1 && slot > 0 && rows_.back().caption == name)
                    rows_.back().caption += " (1)";
                row.caption = name + " (" + std::to_string(description.extent + 1) + ")";
            }
        }
        // Only units from reserved_ to blockCount_ - 1 are marked as used; numbers outside that
        // range, such as filler bytes, are ignored.
        for (std::int32_t unit : row.units)
            if (unit >= reserved_ && unit < blockCount_) used_.Set(unit, true);
        rows_.push_back(std::move(row));
    }
    filled_ = true;
    return true;
}

bool TDiskContentModel::InSectionUnits(int unit) const {
    // The range is half-open, and the end is summed in 64 bits so that first + count cannot
    // overflow.
    for (const auto& [first, count] : sectionUnits_)
        if (unit >= first &&
            static_cast<std::int64_t>(unit) < static_cast<std::int64_t>(first) + count)
            return true;
    return false;
}

TUnitAppearance TDiskContentModel::Appearance(int unit) const {
    TUnitAppearance appearance;
    if (!filled_) return appearance;
    // Units below reserved_ are always of the reserved kind. They are numbered from 1 only while
    // the reserved highlight set by ClickUnit is on.
    if (unit < reserved_) {
        appearance.kind = dbreserved;
        if (reservedHighlight_ && unit >= 0) {
            appearance.selected = true;
            appearance.display = std::to_string(unit + 1);
        }
        return appearance;
    }
    // Units past the disk's last unit keep the dbnone kind.
    if (unit > last_) return appearance;
    if (InSectionUnits(unit))
        appearance.kind = dbreserved;
    else
        appearance.kind = used_.Test(unit) ? dbused : dbfree;
    // A unit of the selected row shows the 1-based position of its first occurrence in that row's
    // list: with units {7, 9}, unit 9 shows "2".
    if (selectedRow_ >= 0) {
        const std::vector<std::int32_t>& units =
            rows_[static_cast<std::size_t>(selectedRow_)].units;
        for (std::size_t i = 0; i < units.size(); ++i)
            if (units[i] >= reserved_ && units[i] == unit) {
                appearance.selected = true;
                appearance.display = std::to_string(i + 1);
                break;
            }
    }
    return appearance;
}

TRowUnits TDiskContentModel::ShowRowUnits(int row, bool selected) {
    using namespace diskcolors;
    TRowUnits shown;
    if (row < 0 || row >= static_cast<int>(rows_.size())) return shown;
    const TDiskContentRow& entry = rows_[static_cast<std::size_t>(row)];
    if (entry.units.empty()) {
        if (selected) shown.status = "Selected file: \"" + entry.caption + "\"";
        return shown;
    }
    // Showing any row that has units ends the reserved highlight, and the reserved cells are
    // queued for repainting.
    if (reservedHighlight_) {
        reservedHighlight_ = false;
        for (int n = 0; n < reserved_; ++n)
            shown.cellsToRepaint.push_back(n);
    }
    // The line counts what the grid marks: each unit of the disk once. A
    // unit number past the disk's end (a free slot's filler bytes, a broken
    // entry) or given twice takes no room of its own.
    std::vector<bool> counted(static_cast<std::size_t>(std::max(0, last_ + 1)), false);
    // Every unit from reserved_ upward is repainted, including duplicates and units past the end,
    // but only the first occurrence of a unit on the disk is counted. With units {5, 5, 900},
    // last_ 99 and 512-byte units, the repaint list is 5, 5, 900, the count is 1 and the size is
    // 512.
    for (std::int32_t unit : entry.units) {
        if (unit < reserved_) continue;
        shown.cellsToRepaint.push_back(unit);
        if (unit > last_ || counted[static_cast<std::size_t>(unit)]) continue;
        counted[static_cast<std::size_t>(unit)] = true;
        if (selected)
            shown.areas.push_back(Area(image_->BlockOffset(unit), unitSize_, kBlue, kWhite));
        shown.usedCount += 1;
        shown.usedSize += unitSize_;
    }
    // The focus is the first listed unit, even when it is below reserved_.
    shown.focusUnit = entry.units.front();
    if (selected)
        shown.status = "Selected file: \"" + entry.caption +
                       "\",  Used size: " + std::to_string(shown.usedSize) +
                       ",  Used blocks: " + std::to_string(shown.usedCount);
    return shown;
}

TRowUnits TDiskContentModel::SelectRow(int row) {
    // An out-of-range row deselects, and only the previous row's cells are returned for
    // repainting, with no status text.
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        int previous = selectedRow_;
        selectedRow_ = -1;
        return ShowRowUnits(previous, false);
    }
    int previous = selectedRow_;
    selectedRow_ = row;
    TRowUnits shown = ShowRowUnits(row, true);
    // The previously selected row's units are added so that its highlight is cleared.
    if (previous >= 0 && previous != row) {
        const auto& units = rows_[static_cast<std::size_t>(previous)].units;
        for (std::int32_t unit : units)
            if (unit >= reserved_) shown.cellsToRepaint.push_back(unit);
    }
    return shown;
}

int TDiskContentModel::ClickUnit(int unit, TRowUnits* shown) {
    TRowUnits result;
    // A unit outside the reserved range selects the first row listing it; the selection is cleared
    // first so that a click on an unowned unit leaves no row selected.
    if (unit < 0 || unit >= reserved_) {
        int found = -1;
        for (std::size_t i = 0; i < rows_.size() && found < 0; ++i)
            for (std::int32_t u : rows_[i].units)
                if (u >= reserved_ && u == unit) {
                    found = static_cast<int>(i);
                    break;
                }
        result = SelectRow(-1);
        if (found >= 0) result = SelectRow(found);
    } else {
        // A reserved unit deselects every row and turns on the highlight only if reserved units
        // exist; cells 0 to reserved_ - 1 are repainted so that Appearance numbers them.
        result = SelectRow(-1);
        if (reserved_ > 0) reservedHighlight_ = true;
        for (int n = 0; n < reserved_; ++n)
            result.cellsToRepaint.push_back(n);
    }
    if (shown) *shown = std::move(result);
    // The return value is -1 when no row holds the clicked unit or a reserved unit was clicked.
    return selectedRow_;
}
