DELETE FROM generation WHERE generation BETWEEN 1 AND 5; DELETE FROM creature WHERE generation <= 5; DELETE FROM keyframe WHERE generation = 1;
