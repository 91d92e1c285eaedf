/*
 * One process-wide pointer backs all three functions, so whoever installs a context has to put the
 * returned previous one back before its own is destroyed.
 */
#include "core/IHarloDocumentContext.h"

namespace {
IHarloDocumentContext* g_document = nullptr;
}

IHarloDocumentContext* GetCurrentHarloDocument()
{
    return g_document;
}

IHarloDocumentContext* SetCurrentHarloDocument(IHarloDocumentContext* doc)
{
    IHarloDocumentContext* old = g_document;
    g_document = doc;
    return old;
}

CHarloProject* GetCurrentHarloProject()
{
    return g_document ? g_document->GetProject() : nullptr;
}
