// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The start address, skip and expand values of a data block without the
// dialog that edits them: the filtering of the three edit fields, the rules
// that keep the values consistent with each other and with the block length,
// and the layout of the block as stored and as placed in the 64 KB address
// space, which the dialog draws.
//
// Skip S > 0 drops the first S bytes, S < 0 puts -S zero bytes in front;
// expand E >= 0 makes the result exactly E bytes long.

#include <string>
#include <string_view>
#include <vector>

inline constexpr int kAddressSpace = 65536;
inline constexpr int kHighestAddress = kAddressSpace - 1;
inline constexpr std::size_t kSkipExpandFieldLength = 6;
inline constexpr int kNoSkipExpandValue = -1; // an empty start or expand field

enum class TSkipExpandField { Start, Skip, Expand };

// What a field keeps of a typed text: digits (and for the skip a leading
// "-"), at most kSkipExpandFieldLength characters.
std::string FilterSkipExpandText(TSkipExpandField field, std::string_view text);

// Where the bytes of a block go, in bytes.
struct TSkipExpandLayout {
    int length = 0;
    int start = 0;       // A; an empty start counts as 0
    int cutStart = 0;    // c1
    int zeroesFront = 0; // z1
    int zeroesEnd = 0;   // z2
    int cutEnd = 0;      // c2
    int kept = 0;        // k
    // The stored block occupies storedFirst .. storedFirst + length - 1.
    int StoredFirst() const { return start - cutStart; }
    // The placed block: z1 zeroes from start, the kept bytes, z2 zeroes.
    int PlacedLength() const { return zeroesFront + kept + zeroesEnd; }
};
// expand kNoSkipExpandValue for none.
TSkipExpandLayout ComputeSkipExpandLayout(int length, int start, int skip, int expand);

// One region of a bar of the drawing, by address (end exclusive).
enum class TSkipExpandRegionKind { Cut, Zeroes, Data };
struct TSkipExpandRegion {
    TSkipExpandRegionKind kind;
    int first;
    int end;
    int Count() const { return end - first; }
};
// The top bar: the block as stored, placed so that its kept bytes stand
// above their places below.
std::vector<TSkipExpandRegion> StoredBarRegions(const TSkipExpandLayout& layout);
// The bottom bar: cut bytes where they would have gone, zeroes, kept bytes.
std::vector<TSkipExpandRegion> PlacedBarRegions(const TSkipExpandLayout& layout);
// The x of an address on a bar from left to right (addresses outside
// 0..65535 are drawn at the nearest end).
int SkipExpandAddressX(long long address, int left, int right);

class TSkipExpandEditor {
  public:
    // The order the dialog is given its values: length, expand, start, skip.
    void SetLength(int length);
    void SetValues(int start, int skip, int expand);

    // The user changed a field to text: it is filtered, then every field is
    // brought in line. Returns the field's text afterwards.
    const std::string& EditField(TSkipExpandField field, std::string_view text);
    const std::string& Text(TSkipExpandField field) const;

    int Length() const { return length_; }
    int Start() const;  // kNoSkipExpandValue when empty
    int Skip() const;   // "-" or an unreadable text reads as 0
    int Expand() const; // kNoSkipExpandValue when empty

    TSkipExpandLayout Layout() const;

  private:
    void Normalise();
    std::string& TextOf(TSkipExpandField field);

    int length_ = 0;
    std::string start_;
    std::string skip_ = "0";
    std::string expand_;
};
