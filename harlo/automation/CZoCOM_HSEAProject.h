// Proxy of the SEA modelling sibling's project element (the "Project" of its project object).
// It adds nothing to the remote element: callers use the element members on it and pass it as
// an object to the sibling's wrapper.
#pragma once

#include "automation/CZoCOM_MElement.h"

class CZoCOM_HSEAProject : public CZoCOM_MElement {};
