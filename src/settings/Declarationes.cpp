/*
 * Holds the single AppTexts record that the header declares extern.
 */
#include "settings/Declarationes.h"

AppTextsRecord AppTexts;
