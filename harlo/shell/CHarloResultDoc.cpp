#include "shell/CHarloResultDoc.h"

CHarloResultDoc::~CHarloResultDoc() = default;
