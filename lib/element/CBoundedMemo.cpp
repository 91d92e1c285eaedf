// The process's memos, each registered while it lives.
#include "element/CBoundedMemo.h"

#include <algorithm>
#include <vector>

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<CBoundedMemoBase*> memos;
};

// Made by the first memo, so it outlives every memo (statics end in reverse order).
Registry& Memos()
{
    static Registry registry;
    return registry;
}

} // namespace

CBoundedMemoBase::CBoundedMemoBase()
{
    Registry& r = Memos();
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.memos.push_back(this);
}

CBoundedMemoBase::~CBoundedMemoBase()
{
    Registry& r = Memos();
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.memos.erase(std::remove(r.memos.begin(), r.memos.end(), this), r.memos.end());
}

void CBoundedMemoBase::ForgetAll()
{
    Registry& r = Memos();
    const std::lock_guard<std::mutex> lock(r.mutex);
    for (CBoundedMemoBase* memo : r.memos)
        memo->Forget();
}
