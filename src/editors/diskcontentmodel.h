// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The disk image content dialog without its window: one row per directory
// slot with its caption and units, the used-unit map, the fixed byte areas
// (free slots, directory, reserved area), the kind of every unit in the
// unit grid, and what selecting a row or clicking a unit does.

#include "editors/byteeditormodel.h"
#include "formats/disk/binaryarray.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Tcommondiskimage;

enum TDiskBlockType { dbnone, dbused, dbfree, dbreserved };

struct TDiskContentRow {
    std::string caption;
    int state = 0;
    bool live = false;
    std::vector<std::int32_t> units;
};

// What a grid cell shows.
struct TUnitAppearance {
    TDiskBlockType kind = dbnone;
    std::string display;
    bool selected = false;
};

// The result of showing a row's units.
struct TRowUnits {
    TByteAreas areas; // the blue unit areas (only for a selected row)
    std::vector<int> cellsToRepaint;
    std::optional<int> focusUnit;
    std::int64_t usedSize = 0;
    int usedCount = 0;
    std::string status;
};

class TDiskContentModel {
  public:
    // False (and nothing filled) when the image has no directory data.
    bool Fill(const Tcommondiskimage& image);
    void Clear();
    bool Filled() const { return filled_; }

    const std::vector<TDiskContentRow>& Rows() const { return rows_; }
    const TByteAreas& FixedAreas() const { return fixedAreas_; }
    int ReservedBlocks() const { return reserved_; }
    int LastUnit() const { return last_; }
    int BlockCount() const { return blockCount_; }
    int UnitSize() const { return unitSize_; }
    bool UnitUsed(int unit) const { return used_.Test(unit); }

    int SelectedRow() const { return selectedRow_; }
    bool ReservedHighlight() const { return reservedHighlight_; }

    TUnitAppearance Appearance(int unit) const;

    // Selects a row (or none with -1) and gives what to show for it.
    TRowUnits SelectRow(int row);
    // A click on unit n: selects the first row holding it, or highlights
    // the reserved units; returns the row now selected (or -1).
    int ClickUnit(int unit, TRowUnits* shown = nullptr);

  private:
    TRowUnits ShowRowUnits(int row, bool selected);
    bool InSectionUnits(int unit) const;

    bool filled_ = false;
    const Tcommondiskimage* image_ = nullptr;
    std::vector<TDiskContentRow> rows_;
    TByteAreas fixedAreas_;
    std::vector<std::pair<int, int>> sectionUnits_; // first unit, unit count
    TBinaryArray used_;
    int reserved_ = 0;
    int last_ = -1;
    int blockCount_ = 0;
    int unitSize_ = 0;
    int selectedRow_ = -1;
    bool reservedHighlight_ = false;
};

// "Block no. n ..." caption for one unit's bytes.
std::string BlockContentCaption(int unit);
