#include "search/searchstate.h"

SearchLimits searchLimits;
SearchControl searchControl;
SearchStats searchStats;
SearchResult searchResult;
PonderState ponderState;
