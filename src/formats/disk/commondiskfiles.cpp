// SPDX-License-Identifier: GPL-3.0-or-later
#include "commondiskfiles.h"

Tcommondiskfiles& Tcommondiskfiles::operator=(const Tcommondiskfiles& other) {
    // Self-assignment is skipped, so a file list is never cleared while it is being copied from.
    if (this != &other) CopyFilesFrom(other);
    return *this;
}

Tcommondiskfile* Tcommondiskfiles::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    // The list keeps ownership; the pointer stays valid only until that item is deleted, taken or
    // replaced.
    return items_[static_cast<std::size_t>(index)].get();
}

int Tcommondiskfiles::Add(std::unique_ptr<Tcommondiskfile> file) {
    // A null file is not stored, and the count returned is then unchanged.
    if (file) items_.push_back(std::move(file));
    return Count();
}

void Tcommondiskfiles::Delete(int index) {
    // The item Take returns is dropped here, so the file is destroyed.
    Take(index);
}

std::unique_ptr<Tcommondiskfile> Tcommondiskfiles::Take(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    auto position = items_.begin() + index;
    // The file is moved out before erase, so it outlives its slot in the list.
    std::unique_ptr<Tcommondiskfile> file = std::move(*position);
    items_.erase(position);
    return file;
}

void Tcommondiskfiles::CopyFilesFrom(const Tcommondiskfiles& other) {
    // Copies are built in a separate vector and swapped in only at the end, so the current items
    // stay if a Clone throws; Clone keeps each derived file type.
    std::vector<std::unique_ptr<Tcommondiskfile>> copies;
    copies.reserve(other.items_.size());
    for (const auto& item : other.items_)
        copies.push_back(item->Clone());
    items_ = std::move(copies);
}
