// Filled in by the city-generation work.
