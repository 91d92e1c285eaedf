// The model program's document host for benchmarks that drive its classes in-process: headless,
// with every message on the error stream, so that a step that fails says why.
#pragma once

#include "shell/IRevoDocHost.h"

#include "model/IRevoUserInteraction.h"

#include <cstdio>

class BenchUI : public CHeadlessUserInteraction {
public:
    int ShowMessage(const QString& text, unsigned flags) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return CHeadlessUserInteraction::ShowMessage(text, flags);
    }
};

class BenchHost : public IRevoDocHost {
public:
    IRevoUserInteraction& UserInteraction() override { return m_ui; }

private:
    BenchUI m_ui;
};
