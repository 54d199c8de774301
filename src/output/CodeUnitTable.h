#pragma once

#include <algorithm>
#include <array>
#include <memory>

namespace hof {

// A value per UTF-16 code unit, kept in blocks of 256 units made on first
// use. A report prints characters from a few blocks (Latin, punctuation,
// the Chinese characters of its names), so a font's tables take a few
// kilobytes instead of a quarter of a megabyte each, written and faulted in
// before the first text is measured.
template <typename T> class CodeUnitTable
{
public:
    explicit CodeUnitTable(T unset) : m_unset(unset) {}

    T &operator[](char16_t unit)
    {
        std::unique_ptr<T[]> &block = m_blocks[unit >> 8];
        if (!block) {
            block = std::make_unique_for_overwrite<T[]>(kBlockSize);
            std::fill_n(block.get(), kBlockSize, m_unset);
        }
        return block[unit & (kBlockSize - 1)];
    }

private:
    static constexpr int kBlockSize = 256;

    T m_unset;
    std::array<std::unique_ptr<T[]>, 0x10000 / kBlockSize> m_blocks{};
};

} // namespace hof
