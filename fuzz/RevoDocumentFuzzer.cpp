// The model program's document (".revo"): a read either gives a whole project or an error, and a
// refused file changes nothing of the process (the numbering of data sets included), and a read
// one stores and reads back with its lock passwords hashed.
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
    if (!read)
        return 0;
    // Passwords of the old form are read as they are and hashed when the document is stored: a
    // stored document holds none, and reads back.
    const QString stored = FuzzSupport::Folder() + QStringLiteral("/stored.revo");
    const QString why = CRevoDoc::WriteDocumentFile(stored, project, keyed);
    if (!why.isEmpty())
        return 0; // content that cannot be stored is refused with its reason, the file untouched
    CRevoProject again;
    CZoStdDataList againKeyed;
    if (!CRevoDoc::ReadDocumentFile(stored, again, againKeyed, &error)) {
        std::fprintf(stderr, "a stored document must read back: %s\n", qPrintable(error));
        std::abort();
    }
    if (again.CountLegacyPasswords() != 0) {
        std::fprintf(stderr, "a stored document still holds passwords as typed\n");
        std::abort();
    }
    return 0;
}
