// What a model knows of the calculation item that works on it: the worker thread and the
// model-program process of that item. The ETL calculation supplies the implementations; a
// thread is only ever asked to stop, never killed.
#pragma once

#include <cstdint>

class IHarloCalcThread {
public:
    virtual ~IHarloCalcThread() = default;
    /// True while the worker has not finished.
    virtual bool IsRunning() const = 0;
    /// Asks the worker to stop at its next step (it ends its model-program process itself).
    virtual void RequestCancel() = 0;
    /// Blocks until the worker has finished.
    virtual void Wait() = 0;
};

/// The connection of one calculation item to its model-program process.
class IHarloServerConnection {
public:
    virtual ~IHarloServerConnection() = default;
    virtual bool IsConnected() const = 0;
    /// The process id of the model program this item started (0 when none).
    virtual int64_t GetProcessID() const = 0;
};
