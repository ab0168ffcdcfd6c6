// a: an explanation of 80 characters, one of them outside the BMP (two UTF-16 units).
var QUORIN_QUIZ = {
  a: [ { q: "谁讲学？", opts: ["孔子", "老子"], e: "𠀀解释里的字数要数清楚解释里的字数要数清楚解释里的字数要数清楚解释里的字数要数清楚解释里的字数要数清楚解释里的字数要数清楚解释里的字数要数清楚解释里的字数要数清" } ],
  b: [ { q: "第几课？", opts: ["一", "二"], e: "第二课。" } ],
};
