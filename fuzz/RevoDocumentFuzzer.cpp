// The model program's document (".revo"): a read either gives a whole project or an error, and a
// refused file changes nothing of the process (the numbering of data sets included).
#include "FuzzSupport.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "element/CZoData.h"
#include "element/CZoStdDataList.h"
#include "model/CLockPassword.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init();
    CLockPassword::SetNewRecordIterations(1);
    const QString path = FuzzSupport::WriteInput(data, size, QStringLiteral("input.revo"));
    const int count = CZoData::GetCreationCount();
    CRevoProject project;
    CZoStdDataList keyed;
    QString error;
    const bool read = CRevoDoc::ReadDocumentFile(path, project, keyed, &error);
    if (!read && (error.isEmpty() || CZoData::GetCreationCount() != count)) {
        std::fprintf(stderr, "a refused document must say why and leave the data-set count alone\n");
        std::abort();
    }
    if (read && project.CountLegacyPasswords() != 0) {
        std::fprintf(stderr, "a read document still holds passwords of the old form\n");
        std::abort();
    }
    return 0;
}
