// Old workbooks (.xls) read by the model program: freexl behind the workbook library's old-format
// reader (it reads from a path, so the input goes to a private temporary file), then every sheet
// turned into data text against the small sample document's model, and the same file read as a
// post-processor output workbook. A damaged workbook must end in an error, never anything worse.
#include "FuzzSupport.h"
#include "SmallDocument.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "exchange/CQuillOutputWorkbook.h"
#include "exchange/ZoExcel2Text.h"
#include "model/CHSEAProject.h"
#include "workbook/CWorkbook.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init();
    CRevoDoc* doc = &SmallDocument::Shared();
    CHSEAProject* project = doc->GetProject().GetModelProject(0);
    const QString path = FuzzSupport::WriteInput(data, size, QStringLiteral("data.xls"));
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
