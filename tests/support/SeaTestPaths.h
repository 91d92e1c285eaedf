// Where tests find the committed sample files, whether run by CTest or by hand.
#pragma once

#include <QString>

inline QString SeaSourceDir()
{
#ifdef SEA_TEST_SOURCE_DIR
    return QStringLiteral(SEA_TEST_SOURCE_DIR);
#else
    const QString dir = qEnvironmentVariable("SEA_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(".") : dir;
#endif
}
