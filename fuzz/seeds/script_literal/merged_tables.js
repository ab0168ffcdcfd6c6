// theme characters
var QUORIN_ZI_THEME = {
  dayu: "州", /* a block comment */ xia: '夏',
  "tang": "尹", // a line comment
};
var QUORIN_ZI_WORDS = { "州": { word: "州", font: ["州", "𡿧"], glyph: "像水中的陆地", }, };
var QUORIN_ZI_OVERRIDE = { xia: { word: "夏", meaning: "夏朝" } };
var theme = { fuhao: "卜" };
var words = { "卜": { word: "卜", history: "甲骨 {上} 的 [裂纹]" } };
var QUORIN_WORLD = { dayu: [ { t: "前2000年", c: "大禹", w: [ { r: "埃及", w: "中王国" } ] } ] };
var QUORIN_QUIZ = { dayu: [ { q: "禹治水用了什么办法？", opts: ["堵", "疏"], a: 1 } ] };
