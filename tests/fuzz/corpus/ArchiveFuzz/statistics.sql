UPDATE generation SET mean_size = 'big', finished = 1e300 WHERE generation = 3;
