// Small array templates of the element library: CZoArray copies its values, CZoPtrArray
// owns the objects it points to (deleted with the array or when removed).
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

/// A copyable array of values; out-of-range access is a programming error (asserted by vector).
template <class T>
class CZoArray {
public:
    CZoArray() = default;
    CZoArray(std::initializer_list<T> items) : m_items(items) {}
    bool operator==(const CZoArray&) const = default;

    int GetSize() const { return int(m_items.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.empty(); }
    /// New items are value-initialised (0 for numbers).
    void SetSize(int n) { m_items.resize(size_t(std::max(n, 0))); }
    int Add(const T& v)
    {
        m_items.push_back(v);
        return GetSize() - 1;
    }
    void InsertAt(int i, const T& v) { m_items.insert(m_items.begin() + std::clamp(i, 0, GetSize()), v); }
    void RemoveAt(int i, int count = 1)
    {
        if (i < 0 || count <= 0 || i >= GetSize())
            return;
        m_items.erase(m_items.begin() + i, m_items.begin() + std::min(i + count, GetSize()));
    }
    void RemoveAll() { m_items.clear(); }
    const T& GetAt(int i) const { return m_items[size_t(i)]; }
    void SetAt(int i, const T& v) { m_items[size_t(i)] = v; }
    T& operator[](int i) { return m_items[size_t(i)]; }
    const T& operator[](int i) const { return m_items[size_t(i)]; }
    /// The first position of an equal value, -1 when absent.
    int Find(const T& v) const
    {
        auto it = std::find(m_items.begin(), m_items.end(), v);
        return it == m_items.end() ? -1 : int(it - m_items.begin());
    }
    T* GetData() { return m_items.data(); }
    const T* GetData() const { return m_items.data(); }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<T> m_items;
};

/// An array that owns the objects it holds. Not copyable: an object has one owner.
template <class T>
class CZoPtrArray {
public:
    CZoPtrArray() = default;
    CZoPtrArray(const CZoPtrArray&) = delete;
    CZoPtrArray& operator=(const CZoPtrArray&) = delete;
    CZoPtrArray(CZoPtrArray&&) noexcept = default;
    CZoPtrArray& operator=(CZoPtrArray&&) noexcept = default;

    int GetSize() const { return int(m_items.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.empty(); }
    /// Takes ownership; returns the position.
    int Add(T* p)
    {
        m_items.emplace_back(p);
        return GetSize() - 1;
    }
    void InsertAt(int i, T* p) { m_items.emplace(m_items.begin() + std::clamp(i, 0, GetSize()), p); }
    /// The object at `i`, null outside the array.
    T* GetAt(int i) const { return i >= 0 && i < GetSize() ? m_items[size_t(i)].get() : nullptr; }
    T* operator[](int i) const { return GetAt(i); }
    /// Replaces (and deletes) the object at `i`.
    void SetAt(int i, T* p)
    {
        if (i >= 0 && i < GetSize())
            m_items[size_t(i)].reset(p);
    }
    /// Deletes the object at `i`.
    void RemoveAt(int i)
    {
        if (i >= 0 && i < GetSize())
            m_items.erase(m_items.begin() + i);
    }
    /// Removes the object at `i` without deleting it; the caller owns it.
    T* Detach(int i)
    {
        if (i < 0 || i >= GetSize())
            return nullptr;
        T* p = m_items[size_t(i)].release();
        m_items.erase(m_items.begin() + i);
        return p;
    }
    void RemoveAll() { m_items.clear(); }
    int Find(const T* p) const
    {
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].get() == p)
                return int(i);
        }
        return -1;
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
};
