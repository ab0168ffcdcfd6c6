var QUORIN_ZI_THEME = { a: "学", ghost: "鬼" };
var QUORIN_ZI_WORDS = {
  "学": { word: "学", history: "见《说文》,]" },
};
var words = { "鬼": { word: 'gui' } };
