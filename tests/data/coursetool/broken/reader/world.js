var QUORIN_WORLD = { a: [ ] };
