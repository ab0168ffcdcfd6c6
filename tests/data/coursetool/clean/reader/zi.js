var QUORIN_ZI_THEME = { a: "学" };
var QUORIN_ZI_WORDS = { "学": { word: "学", py: "xué" } };
var QUORIN_ZI_OVERRIDE = { b: { word: "二" } };
