#include "Declarationes.h"

AppTextsRecord AppTexts;
