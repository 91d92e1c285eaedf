// Proxy of one leak of a shell.
#pragma once

#include "framework/CZoCOMObject.h"

#include <QString>

class CZoCOM_Leak : public CZoCOMObject {
public:
    QString GetName() const;
    double GetArea() const;
};
