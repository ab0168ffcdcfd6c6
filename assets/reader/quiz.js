// The short quiz after each lesson.
var QUORIN_QUIZ = {
  dayu: [
    { q: "大禹用什么办法治水？", opts: ["堵", "疏", "等待"], },
    { q: "大禹三过家门做了什么？", opts: ["进去休息", "没有进去"], },
  ],
  shihuang: [
    { q: "秦统一六国是哪一年？", opts: ["公元前221年", "公元前206年", "公元前770年"] },
  ],
};
