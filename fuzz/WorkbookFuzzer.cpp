// Workbooks read by the model program: the workbook library's reader (zip and XML for .xlsx;
// freexl for old .xls, built as fuzz_xls, which reads from a path, so every input goes to a
// private temporary file), then every sheet turned into data text against the small sample
// document's model, and the same file read as a post-processor output workbook. A damaged
// workbook must end in an error, never anything worse.
#include "FuzzSupport.h"
#include "SmallDocument.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "exchange/CQuillOutputWorkbook.h"
#include "exchange/ZoExcel2Text.h"
#include "model/CHSEAProject.h"
#include "workbook/CWorkbook.h"

#include <QFile>

#ifndef FUZZ_WORKBOOK_FILE
#define FUZZ_WORKBOOK_FILE "data.xlsx"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init();
    CRevoDoc* doc = &SmallDocument::Shared();
    CHSEAProject* project = doc->GetProject().GetModelProject(0);
    const QString path = FuzzSupport::WriteInput(data, size, QStringLiteral(FUZZ_WORKBOOK_FILE));
    try {
        ZoExcel2Text converter(project->GetModelData(false), false);
        converter.Convert(path, 0);
        for (const QString& text : converter.GetWrittenFiles())
            QFile::remove(text);
    } catch (const CWorkbookError&) {
    }
    CQuillOutputData output;
    QString error;
    CQuillOutputWorkbook().Read(path, false, output, &error);
    return 0;
}
