// A 64-bit FNV-1a hash fed piece by piece: the fingerprint of what a one-watt solve reads, so
// that a cached solution is used only for the loss factors it was solved from.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

class CStampHash {
public:
    void AddBytes(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            m_value ^= p[i];
            m_value *= 1099511628211ULL;
        }
    }
    void Add(int value) { AddBytes(&value, sizeof value); }
    void Add(double value) { AddBytes(&value, sizeof value); }
    /// The text and its length, so that "ab" + "c" differs from "a" + "bc".
    void Add(const QString& text)
    {
        Add(int(text.size()));
        AddBytes(text.utf16(), size_t(text.size()) * sizeof(char16_t));
    }
    uint64_t Value() const { return m_value; }

private:
    uint64_t m_value = 14695981039346656037ULL;
};
