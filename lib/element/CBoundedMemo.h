// Values a calculation already computed, by a key that holds every input the value depends on
// (their bytes, so equal inputs give the bit-equal answer). Shared by threads; bounded: once full
// it starts over rather than grows. Every memo of the process can be told to forget at once, so
// that a calculation can be compared with a first one (tests) or timed as a fresh process meets
// it (benchmarks).
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

/// What every memo has: its place among the process's memos.
class CBoundedMemoBase {
public:
    CBoundedMemoBase(const CBoundedMemoBase&) = delete;
    CBoundedMemoBase& operator=(const CBoundedMemoBase&) = delete;

    /// Empties every memo of the process.
    static void ForgetAll();

protected:
    CBoundedMemoBase();
    virtual ~CBoundedMemoBase();
    virtual void Forget() = 0;
};

template <class Value>
class CBoundedMemo : public CBoundedMemoBase {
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

protected:
    void Forget() override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_values.clear();
    }

private:
    const size_t m_maxEntries;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Value> m_values;
};
