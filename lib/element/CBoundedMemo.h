// Values a calculation already computed, by a key that holds every input the value depends on
// (their bytes, so equal inputs give the bit-equal answer). Shared by threads; bounded: once full
// it starts over rather than grows (shard by shard). Every memo of the process can be told to
// forget at once, so that a calculation can be compared with a first one (tests) or timed as a
// fresh process meets it (benchmarks).
#pragma once

#include <algorithm>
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
    explicit CBoundedMemo(size_t maxEntries) : m_maxEntries(std::max<size_t>(1, maxEntries / kShards)) {}

    /// Appends the bytes of one input to a key.
    template <class T>
    static void Append(std::string& key, const T& v)
    {
        key.append(reinterpret_cast<const char*>(&v), sizeof(v));
    }

    bool Find(const std::string& key, Value& value) const
    {
        const Shard& shard = ShardOf(key);
        const std::lock_guard<std::mutex> lock(shard.mutex);
        const auto it = shard.values.find(key);
        if (it == shard.values.end())
            return false;
        value = it->second;
        return true;
    }
    void Store(std::string key, const Value& value)
    {
        Shard& shard = ShardOf(key);
        const std::lock_guard<std::mutex> lock(shard.mutex);
        if (shard.values.size() >= m_maxEntries)
            shard.values.clear();
        shard.values.emplace(std::move(key), value);
    }

protected:
    void Forget() override
    {
        for (Shard& shard : m_shards) {
            const std::lock_guard<std::mutex> lock(shard.mutex);
            shard.values.clear();
        }
    }

private:
    // Every thread of a parallel update asks the memo: one lock for all of them made the threads
    // queue (and sleep in the kernel) ever more as threads and subsystems grew. Keys spread over
    // shards by their hash, each shard on its own cache line with its own lock and bound.
    static constexpr size_t kShards = 64;
    struct alignas(64) Shard {
        mutable std::mutex mutex;
        std::unordered_map<std::string, Value> values;
    };
    Shard& ShardOf(const std::string& key) { return m_shards[std::hash<std::string>{}(key) % kShards]; }
    const Shard& ShardOf(const std::string& key) const
    {
        return m_shards[std::hash<std::string>{}(key) % kShards];
    }

    const size_t m_maxEntries; // per shard
    Shard m_shards[kShards];
};
