// The schema byte that opens every stored class of the design program.
#pragma once

#include "archive/CArchive.h"

#include <cstdint>

/// Reads a class's schema byte; one newer than `newest` is refused, since its layout is unknown.
inline uint8_t ReadHarloSchemaByte(CArchive& ar, uint8_t newest, const char* className)
{
    uint8_t schema = 0;
    ar >> schema;
    if (schema > newest) {
        ar.Fail(QStringLiteral("%1 has schema %2, newer than the %3 this version reads")
                    .arg(QString::fromLatin1(className))
                    .arg(schema)
                    .arg(newest));
    }
    return schema;
}
