// Theme characters of the lessons: lesson id → character, and what each character tells.
var QUORIN_ZI_THEME = {
  dayu: "禹",
  shihuang: "皇",
};

var QUORIN_ZI_WORDS = {
  "禹": {
    word: "禹",
    py: "yǔ",
    font: ["金文：像一条弯曲的虫或龙形", "小篆：线条变得圆转匀称", "楷书：今天的写法"],
    glyph: "古文字里，“禹”的形状像一条有手足的虫，后来成了人名。",
    meaning: "大禹的名字。",
    history: "后人用“禹”来纪念治水的英雄。",
    archaeo: "西周青铜器遂公盨的铭文提到“天命禹敷土”，是目前所见最早写到大禹治水的文字之一。",
  },
};

var QUORIN_ZI_OVERRIDE = {
  /* Overrides win over the theme table for a lesson. */
};

// Characters added later extend the table without touching the block above.
var words = {
  "皇": {
    word: "皇",
    py: "huáng",
    font: ["金文：上部像光芒，下部像王", "小篆：上为“自”，下为“王”", "楷书：上“白”下“王”"],
    glyph: "字形上部的写法古今变化很大。",
    meaning: "大，伟大；后来专指皇帝。",
    history: "秦王嬴政把“皇”和“帝”合在一起，创造了“皇帝”这个称号。",
    archaeo: "",
  },
};
