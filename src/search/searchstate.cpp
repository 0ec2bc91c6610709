/*
 * Holds the one definition behind each extern search record, starting from the header's defaults.
 */
#include "search/searchstate.h"

SearchLimits searchLimits;
SearchControl searchControl;
SearchResult searchResult;
