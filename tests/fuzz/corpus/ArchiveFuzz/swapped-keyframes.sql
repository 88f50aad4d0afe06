UPDATE keyframe SET generation = 100 WHERE generation = 1; UPDATE keyframe SET generation = 1 WHERE generation = 9; UPDATE keyframe SET generation = 9 WHERE generation = 100;
