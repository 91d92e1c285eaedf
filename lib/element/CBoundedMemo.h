// Values a calculation already computed, by a key that holds every input the value depends on
// (their bytes, so equal inputs give the bit-equal answer). Shared by threads; bounded: once full
// it starts over rather than grows.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

template <class Value>
class CBoundedMemo {
public:
    explicit CBoundedMemo(size_t maxEntries) : m_maxEntries(maxEntries) {}

    /// Appends the bytes of one input to a key.
    template <class T>
    static void Append(std::string& key, const T& v)
    {
        key.append(reinterpret_cast<const char*>(&v), sizeof(v));
    }

    bool Find(const std::string& key, Value& value) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_values.find(key);
        if (it == m_values.end())
            return false;
        value = it->second;
        return true;
    }
    void Store(std::string key, const Value& value)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_values.size() >= m_maxEntries)
            m_values.clear();
        m_values.emplace(std::move(key), value);
    }

private:
    const size_t m_maxEntries;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Value> m_values;
};
