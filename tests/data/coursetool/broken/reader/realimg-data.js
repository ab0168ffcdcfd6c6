var OTHER = {};
